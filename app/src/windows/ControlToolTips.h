#pragma once

class QWidget;

// One-line tooltips for every control of the main window and the viewers: what it does, and its unit
// or range. Kept in one place, by the controls' object names, so that the forms stay as they are.
namespace ControlToolTips {
// The main window's controls (its form's object names).
void applyToMainWindow(QWidget* window);
// A helix viewer's controls.
void applyToHelixViewer(QWidget* viewer);
// A solution-set viewer's controls, including the colour-field buttons and the colour stops made at
// run time (the buttons named after their fields, the stops numbered from 1).
void applyToSolutionSetViewer(QWidget* viewer);
}
