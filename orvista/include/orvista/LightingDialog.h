#pragma once

#include <orvista/OrvistaExport.h>

#include <QDialog>

#include <memory>

class QLineEdit;
class SoShaderParameterArray1f;
class SoShaderParameterArray3f;
class Ui_LightingDialog;

// Modeless editor of the three directional lights of a scene's lit shader program. It works
// directly on the scene's "lightDir", "lightIntensity" and "shininess" arrays, which must
// outlive the dialog, so every accepted edit changes the rendering at once.
class ORVISTA_EXPORT LightingDialog : public QDialog
{
    Q_OBJECT

public:
    LightingDialog(QWidget* parent, SoShaderParameterArray3f* directions, SoShaderParameterArray1f* intensities,
                   SoShaderParameterArray1f* shininess);
    ~LightingDialog() override;

    // Shows the values of the three arrays in the fields.
    void updateGUIFromShaders();

public slots:
    // Runs the dialog modally, or returns Rejected without showing it while an array is missing.
    int exec() override;
    // Stores the fields in the arrays: directions as typed, intensities clamped to [0, 1],
    // shininess at least 0; text that is not a number counts as 0. Then shows what was stored.
    virtual void updateShaderParameters();

private:
    static int const NUM_LIGHTS = 3;

    struct LightFields
    {
        QLineEdit* x;
        QLineEdit* y;
        QLineEdit* z;
        QLineEdit* intensity;
        QLineEdit* shininess;
    };

    bool hasArrays() const;
    LightFields lightFields(int light) const;

    std::unique_ptr<Ui_LightingDialog> ui;
    SoShaderParameterArray3f* directions;
    SoShaderParameterArray1f* intensities;
    SoShaderParameterArray1f* shininess;
};
