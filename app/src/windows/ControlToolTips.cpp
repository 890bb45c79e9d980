/*
 * Sets a tooltip on each control of the main window and the viewers, looked up by object name in
 * fixed tables of name and text. apply walks a table over the widget tree under a root. It leaves
 * a widget's existing tooltip alone and always sets an action's. The solution-set viewer also gets
 * tooltips on controls made at run time: its colour-field radio buttons and the sliders and line
 * edits of its colour stops.
 */
#include "ControlToolTips.h"

#include <QAction>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QString>
#include <QWidget>

namespace {

// One table entry: the object name to look up and the tooltip text for it.
struct Tip
{
    char const* name;
    // Read as UTF-8, because some texts hold characters outside ASCII.
    char const* text;
};

// Sets the tooltip of each named child that has none of its own yet (a form's own tooltip stays).
template <int N>
void apply(QWidget* root, Tip const (&tips)[N])
{
    // Each tip is used at most once, on the first matching child only.
    for (Tip const& tip : tips) {
        // findChild searches the whole tree under root. A name with no match gives null, which
        // neither cast accepts, so that tip is skipped.
        QObject* control = root->findChild<QObject*>(QString::fromLatin1(tip.name));
        if (auto* widget = qobject_cast<QWidget*>(control)) {
            if (widget->toolTip().isEmpty())
                widget->setToolTip(QString::fromUtf8(tip.text));
        } else if (auto* action = qobject_cast<QAction*>(control)) {
            // Unlike a widget, an action always takes the table's text, even if it already has a
            // tooltip.
            action->setToolTip(QString::fromUtf8(tip.text));
        }
    }
}

// The names must match the form's object names exactly; a name that matches no child silently sets
// nothing.
Tip const MAIN_WINDOW[] = {
    {"k1LineEdit", "Bending stiffness K11 of the rod; a finite number"},
    {"k12LineEdit", "K12: the bending directions are not coupled, always 0"},
    {"k13LineEdit", "Bend-twist coupling K13 of the rod; a finite number"},
    {"k21LineEdit", "K21: the bending directions are not coupled, always 0"},
    {"k2LineEdit", "Bending stiffness K22 of the rod; a finite number"},
    {"k23LineEdit", "Bend-twist coupling K23 of the rod; a finite number"},
    {"k31LineEdit", "K31: K is symmetric, so it shows K13"},
    {"k32LineEdit", "K32: K is symmetric, so it shows K23"},
    {"k3LineEdit", "Twisting stiffness K33 of the rod; a finite number"},
    {"uHat1LineEdit", "Intrinsic bending strain û1 of the rod; a finite number"},
    {"uHat2LineEdit", "Intrinsic bending strain û2 of the rod; a finite number"},
    {"uHat3LineEdit", "Intrinsic twist û3 of the rod; a finite number"},
    {"vHat1LineEdit", "Intrinsic shear strain v̂1 of the rod; a finite number"},
    {"vHat2LineEdit", "Intrinsic shear strain v̂2 of the rod; a finite number"},
    {"vHat3LineEdit", "Intrinsic stretch strain v̂3 of the rod; a finite number"},
    {"paramComboBox", "Parametrization of the solution set; choosing one regenerates it at once"},
    {"param1MinLineEdit", "Lower bound of the first parameter's range; a finite number"},
    {"param1MaxLineEdit", "Upper bound of the first parameter's range; a finite number"},
    {"param2MinLineEdit", "Lower bound of the second parameter's range; a finite number"},
    {"param2MaxLineEdit", "Upper bound of the second parameter's range; a finite number"},
    {"meshHDivSpinBox", "Mesh divisions along the first parameter; 3 to 1000"},
    {"meshVDivSpinBox", "Mesh divisions along the second parameter; 3 to 1000"},
    {"zeroMarginLineEdit", "Values below this count as zero in the stability computation; 0 to 0.01"},
    {"maxLengthLineEdit", "Largest arc length searched for a critical length; at least 1"},
    {"ivpAccuracyLineEdit", "Error tolerance of the integration (integrate method); 1e-14 to 0.1"},
    {"maxDetLineEdit", "Determinant beyond which the integration counts as diverging; at least 10"},
    {"compTimeLineEdit", "Time the last stability computation took, in seconds"},
    {"overwriteBox", "Compute again the critical lengths already known"},
    {"methodComboBox", "How critical lengths are computed: certified propagation or adaptive integration"},
    {"threadsSpinBox", "Worker threads of a local computation; one per core this process may use by default"},
    {"saveButton", "Writes the options and the solution set to a file for quelmar-compute"},
    {"readButton", "Reads the options and critical lengths from a file quelmar-compute wrote"},
    {"computeButton", "Computes the critical length of every helix on this machine"},
    {"stopButton", "Stops the local computation; the critical lengths found so far stay"},
    {"serverLineEdit", "Host name or address of the computation server"},
    {"portLineEdit", "Port of the computation server; 1024 to 65535"},
    {"computeRemoteButton", "Hands the computation of every critical length to the server"},
    {"stopRemoteButton", "Stops the remote computation"},
    {"updateButton", "Applies the rod, ranges and mesh and regenerates the solution set"},
    {"newSolutionSetButton", "Opens a viewer of the solution set in data-field space"},
    {"aaSpinBox", "Anti-aliasing level of viewers opened from now on; 1 to 12"},
    {"newHelixButton", "Opens a viewer of the helix of one mesh node"},
    {"saveViewButton", "Writes the rod, the options and every open viewer to a layout file"},
    {"readViewButton", "Replaces the open viewers, rod and options by those of a layout file"},
    {"exportFieldsAction", "Writes the 22 data fields of every mesh node to a CSV file"},
};

Tip const HELIX_VIEWER[] = {
    {"arclengthSpinBox", "Arc length of the rod drawn; 0.001 to 999.999"},
    {"setCriticalCheckBox", "Draws the rod up to its critical length once it is known"},
    {"arclengthDivSpinBox", "Segments along the rod's arc length; 3 to 100000"},
    {"tubeRadiusSpinBox", "Radius of the tube around the centreline; 0.001 to 100"},
    {"angleSlicesSpinBox", "Segments around the tube; 4 to 1000 (at most 32 are drawn)"},
    {"ribbonWidthSpinBox", "Width of the ribbon that shows the rod's twist; 0.001 to 100"},
    {"colourChangeButton", "Chooses the colour of this viewer's helix and its markers"},
};

// Controls made at run time are not in this table; applyToSolutionSetViewer covers them after it.
Tip const SOLUTION_SET_VIEWER[] = {
    {"xComboBox", "Data field along the x axis"},
    {"yComboBox", "Data field along the y axis"},
    {"zComboBox", "Data field along the z axis"},
    {"xScaleLineEdit", "Factor on the x field; a finite number, Return applies it"},
    {"yScaleLineEdit", "Factor on the y field; a finite number, Return applies it"},
    {"zScaleLineEdit", "Factor on the z field; a finite number, Return applies it"},
    {"updateMinMaxCheckBox", "A newly chosen colour field takes its data range as the colour range"},
    {"minColorMapLineEdit", "Lower end of the colour range, in the field's units; at most max"},
    {"maxColorMapLineEdit", "Upper end of the colour range, in the field's units; at least min"},
    {"colourMapComboBox", "Colour map preset for Load colour map"},
    {"loadColourMapButton", "Colours the bar with the chosen preset, its stops spread evenly"},
    {"logScaleCheckBox", "Maps colours on a log scale (range above 0)"},
    {"legendCheckBox", "Shows a colour bar with the field's name and range in the view"},
    {"nanColourButton", "Chooses the colour of points without a value"},
    {"infinityColourButton", "Chooses the colour of points whose value is infinite"},
    {"rescaleButton", "Sets the colour range to the field's range of finite values"},
    {"autoRescaleCheckBox", "Rescales the colour range after every update and computation"},
    {"transparencySlider", "Transparency of the surface; 0 (opaque) to 100 percent"},
    {"markerRadiusSpinBox", "Radius of the helix viewers' markers"},
    {"lineRadiusSpinBox", "Radius of the lines to the origin and to û"},
    {"zeroCheckBox", "Shows the origin of the space"},
    {"uHatCheckBox", "Shows the point û, the rod's intrinsic strain"},
    {"markersCheckBox", "Shows the markers of the helix viewers"},
    {"axesCheckBox", "Draws the three coordinate axes with numbered ticks"},
    {"relativeSizesCheckBox", "Radii are lengths on a surface scaled to a diagonal of 10"},
};

} // namespace

namespace ControlToolTips {
void applyToMainWindow(QWidget* window)
{
    apply(window, MAIN_WINDOW);
}

void applyToHelixViewer(QWidget* viewer)
{
    apply(viewer, HELIX_VIEWER);
}

void applyToSolutionSetViewer(QWidget* viewer)
{
    apply(viewer, SOLUTION_SET_VIEWER);
    // Each button's tooltip is built from its own text, so it names the field shown on the button.
    // A tooltip the form already set stays.
    for (QRadioButton* button : viewer->findChildren<QRadioButton*>())
        if (button->toolTip().isEmpty())
            button->setToolTip(QStringLiteral("Colours the surface by %1").arg(button->text()));
    // Without a colour-map widget there are no stops to label.
    QWidget* bar = viewer->findChild<QWidget*>(QStringLiteral("colourMapWidget"));
    if (bar == nullptr)
        return;
    // Sliders are numbered from 1, in the order findChildren returns them, and always overwritten.
    int stop = 0;
    for (QSlider* slider : bar->findChildren<QSlider*>())
        slider->setToolTip(
            QStringLiteral("Place of colour stop %1 on the bar; drag it, its value follows").arg(++stop));
    // The count restarts so that the line edits are numbered separately from the sliders.
    stop = 0;
    // Named line edits are skipped; only unnamed ones are numbered, and those are overwritten.
    for (QLineEdit* edit : bar->findChildren<QLineEdit*>())
        if (edit->objectName().isEmpty())
            edit->setToolTip(
                QStringLiteral("Data value of colour stop %1; a finite number, Return applies it").arg(++stop));
}
}
