#pragma once

#include <orvista/OrvistaExport.h>
#include <orvista/ColourMapper.h>
#include <orvista/NodeRef.h>

#include <mathora/Vector3.h>

#include <Inventor/SbVec2f.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSubNode.h>

#include <vector>

class SoComplexity;
class SoDrawStyle;
class SoEvent;
class SoMaterial;
class SoPickedPoint;
class SoShaderParameter1i;
class SoShaderParameterArray1f;
class SoShaderParameterArray1i;
class SoShaderParameterArray3f;
class SoShaderParameterArray4f;
class SoShaderProgram;
class SoSwitch;

// Base of every scene shown in a general viewer. Builds once a fixed sub-graph:
//   root: complexity, solidGroup [drawStyle, flatProgram, ...], shadedGroup [litProgram, ...],
//         changingGroup [drawStyle, shaderSwitch (litProgram | flatProgram), ...]
// Subclasses put geometry that is always unlit into solidGroup, always lit into shadedGroup, and
// geometry whose look the draw-style keys cycle into changingGroup.
class ORVISTA_EXPORT SoGeneralScene : public SoSeparator
{
    SO_NODE_HEADER(SoGeneralScene);

public:
    // Directions in which the three lights travel, in view space.
    static const mathora::Vector3<double> LIGHT_DIRS[3];
    static double const LIGHT_INTENSITY[3];
    static double const LIGHT_SHININESS[3];
    static const mathora::Vector3<double> LINE_COLORS[2];
    static double const LINE_ALPHA[2];
    static double const LINE_MARGINS[2];
    static int const LINE_NUM_STEPS[2];
    static double const LINE_STEPS[2];

    // Registers the node type; once, after Coin is initialised.
    static void initClass();

    // Builds the sub-graph; initClass must have run.
    SoGeneralScene();

    void addSolid(SoNode* node);
    void addShaded(SoNode* node);
    void addChanging(SoNode* node);
    // The separator's own addChild: the node goes beside root, outside all shader groups.
    void addChild(SoNode* node) override;
    void getBoundingBox(SoGetBoundingBoxAction* action) override;

    // Uses the given mapper (not owned); null selects the scene's own default mapper again.
    void setColourMapper(ColourMapper* mapper);
    virtual void getColourMapperLimits(double& min, double& max);
    virtual void setColourMapperLimits(double min, double max);

    // Hands out the parameter nodes the lighting dialog edits directly.
    void getLightingParameters(SoShaderParameterArray3f*& directions, SoShaderParameterArray1f*& intensities,
                               SoShaderParameterArray1f*& shininess);
    // Line-width limits and granularity of the GL widget; the width restarts at range[0] with the
    // next width key.
    void setGLLineData(SbVec2f range, float step);
    void setShaderPersp(bool persp);
    bool isShaderPersp();

    // Without shift: next step of the cycle unlit filled -> unlit lines -> lit filled.
    // With shift: switches fast bounding-box drawing on or off.
    void toggleDrawStyle(bool shiftDown);

    // Handles the width keys (= and -) and SPACE; true when the event was consumed.
    virtual bool processSoEvent(SoEvent const* event);
    // Called for a pick released over the scene; true suppresses the viewer's own handling.
    virtual bool processPickEvent(SoPickedPoint const* pickedPoint);
    // Called by the viewer's update().
    virtual void update();

    // Colours values.size() consecutive entries of the material, from offset on, through the mapper
    // (a default mapper when null); the specular colour becomes white.
    static void generateMaterial(ColourMapper* mapper, SoMaterial* material, int offset,
                                 std::vector<double> const& values);
    // Resamples the curve (xs, ys) at xsNew by a natural cubic spline and colours the results as
    // generateMaterial does. Needs at least three points and three new abscissae; paints black when
    // xs is not strictly increasing or holds NaN. New abscissae outside [xs.front(), xs.back()]
    // have no value and come out white.
    static void interpolateMaterial(ColourMapper* mapper, SoMaterial* material, int offset,
                                    std::vector<double> const& xs, std::vector<double> const& ys,
                                    std::vector<double> const& xsNew);

protected:
    ~SoGeneralScene() override;

    void initScene();
    void prepareShaders();
    void prepareShaderParams();

    NodeRef<SoSeparator> root;
    SoSeparator* solidGroup = nullptr;
    SoSeparator* shadedGroup = nullptr;
    SoSeparator* changingGroup = nullptr;
    NodeRef<SoShaderParameter1i> perspParam;
    NodeRef<SoShaderParameter1i> useTextureParam;
    NodeRef<SoShaderParameter1i> noLightParam;
    NodeRef<SoShaderParameter1i> lightParam;
    NodeRef<SoShaderParameterArray3f> lightDirParam;
    NodeRef<SoShaderParameterArray1f> lightIntensityParam;
    NodeRef<SoShaderParameterArray1f> shininessParam;
    NodeRef<SoShaderParameterArray4f> lineColorsParam;
    NodeRef<SoShaderParameterArray1f> marginsParam;
    NodeRef<SoShaderParameterArray1i> numStepsParam;
    NodeRef<SoShaderParameterArray1f> stepsParam;
    SoSwitch* shaderSwitch = nullptr;
    NodeRef<SoShaderProgram> flatProgram;
    NodeRef<SoShaderProgram> litProgram;
    SoComplexity* complexity = nullptr;
    SoDrawStyle* drawStyle = nullptr;
    int drawStyleIndex = 0;
    SbVec2f lineWidthRange{0.125f, 0.125f};
    float lineWidthStep = 0.0f;
    float currentLineWidth = 0.0f;
    ColourMapper defaultColourMapper;
    ColourMapper* colourMapper = nullptr;

private:
    void setLineWidth(float width);
};
