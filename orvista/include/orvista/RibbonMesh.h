#pragma once

#include <orvista/OrvistaExport.h>
#include <orvista/Mesh.h>

#include <mathora/Vector3.h>

#include <vector>

// A flat strip along a polyline: column 0 runs on the curve, column 1 is offset by the ribbon width
// along the given direction at each point. One material per row.
class ORVISTA_EXPORT RibbonMesh : public Mesh
{
public:
    // No grid (subclasses fill it); width at least 0.
    explicit RibbonMesh(double width);
    // The strip along the points; a width of 0 or fewer than two points or directions give an empty
    // ribbon; surplus points or directions are ignored.
    RibbonMesh(std::vector<mathora::Vector3<double>> curvePoints, std::vector<mathora::Vector3<double>> directions,
               double width);

    int getMaterialIndex(int i, int j) const override;

    using Mesh::isValid;
    // At least two rows of two columns, with storage.
    virtual bool isValid();

protected:
    double ribbonWidth;
};
