#pragma once

#include <orvista/OrvistaExport.h>

#include <mathora/Vector3.h>

#include <QString>

#include <vector>

// A named colour table to load into a colour mapper (ColourMapper::setColourTable): the colours
// spread evenly from the low end of the map to the high end.
class ORVISTA_EXPORT ColourMapPreset
{
public:
    // The name stored in files ("rainbow", "viridis", ...).
    QString name;
    // The name shown to the user.
    QString title;
    std::vector<mathora::Vector3<double>> colours;

    // Rainbow (the default five colours), viridis (perceptually uniform, sequential), cividis
    // (readable with colour-vision deficiencies) and blue-white-red (diverging), in this order.
    static std::vector<ColourMapPreset> const& all();
    // The preset of that name; null for any other name.
    static ColourMapPreset const* find(QString const& name);
    // The first preset, rainbow.
    static ColourMapPreset const& standard();
};
