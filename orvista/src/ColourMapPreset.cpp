/*
 * Holds a fixed list of named colour-map presets, each with two labels and its colour stops, built
 * once on first use. Presets are looked up by name, and the first entry, built from the mapper's
 * default colours, is the standard one. The viridis, cividis and blue-white-red presets are given
 * as hex colour names converted to unit RGB.
 */
#include <orvista/ColourMapPreset.h>

#include <orvista/ColourMapper.h>

#include <QColor>
#include <QStringList>

using mathora::Vector3;

namespace {

std::vector<Vector3<double>> fromNames(QStringList const& names)
{
    std::vector<Vector3<double>> colours;
    for (QString const& name : names) {
        // Each hex name becomes a QColor whose F components lie in [0, 1].
        QColor const colour(name);
        colours.emplace_back(colour.redF(), colour.greenF(), colour.blueF());
    }
    return colours;
}

std::vector<ColourMapPreset> makePresets()
{
    // Viridis and cividis: ten colours evenly sampled from the published maps (van der Walt and
    // Smith; Nuñez, Anderton and Renslow). Blue-white-red: ColorBrewer's eleven-class RdBu, blue end
    // first.
    return {
        {"rainbow", "Rainbow", ColourMapper::getDefaultColours()},
        {"viridis", "Viridis",
         fromNames({"#440154", "#482878", "#3e4989", "#31688e", "#26828e", "#1f9e89", "#35b779", "#6ece58", "#b5de2b",
                    "#fde725"})},
        {"cividis", "Cividis",
         fromNames({"#00204d", "#00336f", "#39486b", "#575c6d", "#707173", "#8a8779", "#a69d75", "#c4b56c", "#e4cf5b",
                    "#ffea46"})},
        {"blue-white-red", "Blue-white-red",
         fromNames({"#053061", "#2166ac", "#4393c3", "#92c5de", "#d1e5f0", "#f7f7f7", "#fddbc7", "#f4a582", "#d6604d",
                    "#b2182b", "#67001f"})},
    };
}

} // namespace

std::vector<ColourMapPreset> const& ColourMapPreset::all()
{
    // The function-local static is built on the first call only, so later calls return the same
    // list and pointers into it stay valid.
    static std::vector<ColourMapPreset> const presets = makePresets();
    return presets;
}

ColourMapPreset const* ColourMapPreset::find(QString const& name)
{
    // Linear search; a name not present returns null.
    for (ColourMapPreset const& preset : all())
        if (preset.name == name)
            return &preset;
    return nullptr;
}

ColourMapPreset const& ColourMapPreset::standard()
{
    // The first entry is the rainbow preset.
    return all().front();
}
