/*
 * Edits the scene's per-light shader arrays for direction, intensity and shininess through a set
 * of text fields for each light. The constructor fills the fields from the arrays. Pressing Enter
 * in any field writes every light back from its fields, clamped, then rewrites the fields from the
 * arrays so they show what was stored. Without all three arrays the dialog neither reads nor
 * writes, and exec() rejects at once.
 */
#include <orvista/LightingDialog.h>

#include "ui_LightingDialog.h"

#include <Inventor/nodes/SoShaderParameter.h>

#include <algorithm>

namespace {

QString formatValue(double value)
{
    // Six significant digits: 0.123456789 shows as 0.123457.
    return QString::number(value, 'g', 6);
}

// Lenient parsing: text that is not a number counts as 0.
float parseValue(QLineEdit const* field)
{
    return static_cast<float>(field->text().toDouble());
}

} // namespace

LightingDialog::LightingDialog(
    QWidget* parent, SoShaderParameterArray3f* directions,
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the scene's lighting parameters, in order
    SoShaderParameterArray1f* intensities, SoShaderParameterArray1f* shininess)
    : QDialog(parent), ui(new Ui_LightingDialog), directions(directions), intensities(intensities), shininess(shininess)
{
    ui->setupUi(this);
    // The form asks for application modality; the dialog edits the lights while the user
    // keeps working in the viewer.
    setWindowModality(Qt::NonModal);
    for (int light = 0; light < NUM_LIGHTS; ++light) {
        LightFields const fields = lightFields(light);
        // Enter in any field commits all lights, not only the one that field belongs to.
        for (QLineEdit* field : {fields.x, fields.y, fields.z, fields.intensity, fields.shininess})
            connect(field, &QLineEdit::returnPressed, this, &LightingDialog::updateShaderParameters);
    }
    updateGUIFromShaders();
}

LightingDialog::~LightingDialog() = default;

bool LightingDialog::hasArrays() const
{
    return directions && intensities && shininess;
}

LightingDialog::LightFields LightingDialog::lightFields(int light) const
{
    switch (light) {
    case 0:
        return {ui->x1LineEdit, ui->y1LineEdit, ui->z1LineEdit, ui->intensity1LineEdit, ui->shininess1LineEdit};
    case 1:
        return {ui->x2LineEdit, ui->y2LineEdit, ui->z2LineEdit, ui->intensity2LineEdit, ui->shininess2LineEdit};
    default:
        // Light 2 and any other index use the third set of fields.
        return {ui->x3LineEdit, ui->y3LineEdit, ui->z3LineEdit, ui->intensity3LineEdit, ui->shininess3LineEdit};
    }
}

void LightingDialog::updateGUIFromShaders()
{
    if (!hasArrays())
        return;
    for (int light = 0; light < NUM_LIGHTS; ++light) {
        LightFields const fields = lightFields(light);
        SbVec3f const direction = directions->value[light];
        fields.x->setText(formatValue(direction[0]));
        fields.y->setText(formatValue(direction[1]));
        fields.z->setText(formatValue(direction[2]));
        fields.intensity->setText(formatValue(intensities->value[light]));
        fields.shininess->setText(formatValue(shininess->value[light]));
    }
}

void LightingDialog::updateShaderParameters()
{
    if (!hasArrays())
        return;
    for (int light = 0; light < NUM_LIGHTS; ++light) {
        LightFields const fields = lightFields(light);
        directions->value.set1Value(light, SbVec3f(parseValue(fields.x), parseValue(fields.y), parseValue(fields.z)));
        // Intensity is kept in [0,1] and shininess at or above 0; typing 1.5 stores 1, and the
        // refresh below shows 1.
        intensities->value.set1Value(light, std::clamp(parseValue(fields.intensity), 0.0f, 1.0f));
        shininess->value.set1Value(light, std::max(parseValue(fields.shininess), 0.0f));
    }
    // Shows the clamped values, and text that did not parse now reads 0.
    updateGUIFromShaders();
}

int LightingDialog::exec()
{
    if (!hasArrays())
        return QDialog::Rejected;
    return QDialog::exec();
}
