/*
 * Provides a scene root that holds one inner separator with three groups: solidGroup is drawn by
 * the unlit shader program, shadedGroup by the lit program, and changingGroup by whichever program
 * a switch selects. The two programs are linked from the same vertex and fragment sources and
 * differ only in the uniforms their shader objects carry. Those uniforms are kept as members so
 * the viewer can hand the lighting ones to a dialog. Keyboard events change the shared line width
 * and draw style. Static helpers colour the entries of an SoMaterial from values through a
 * ColourMapper, either directly or after cubic-spline interpolation.
 */
#include <orvista/SoGeneralScene.h>

#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/events/SoKeyboardEvent.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoFragmentShader.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoShaderParameter.h>
#include <Inventor/nodes/SoShaderProgram.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoVertexShader.h>

#include <QByteArray>
#include <QFile>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_spline.h>

#include <algorithm>
#include <cmath>
#include <memory>

using mathora::Vector3;

SO_NODE_SOURCE(SoGeneralScene);

// Element i of each of these three arrays becomes element i of the matching uniform array in
// prepareShaderParams; only the first light has a non-zero intensity.
Vector3<double> const SoGeneralScene::LIGHT_DIRS[3] = {
    Vector3<double>(0.2, -0.2, -1.0), Vector3<double>(-0.2, -0.2, -1.0), Vector3<double>(0.0, 0.2, -1.0)};
double const SoGeneralScene::LIGHT_INTENSITY[3] = {1.0, 0.0, 0.0};
double const SoGeneralScene::LIGHT_SHININESS[3] = {10.0, 10.0, 10.0};
// These two-entry tables are copied index for index into the lineColors, margins, numSteps and
// steps uniforms.
Vector3<double> const SoGeneralScene::LINE_COLORS[2] = {Vector3<double>(1.0, 1.0, 1.0), Vector3<double>(0.0, 0.0, 0.0)};
double const SoGeneralScene::LINE_ALPHA[2] = {1.0, 1.0};
double const SoGeneralScene::LINE_MARGINS[2] = {0.002, 0.002};
int const SoGeneralScene::LINE_NUM_STEPS[2] = {10, 10};
double const SoGeneralScene::LINE_STEPS[2] = {0.1, 0.1};

namespace {

// The text of a shader resource; empty when it is missing (Coin then reports the failed compile).
QByteArray readShaderSource(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

template <class ShaderNode>
ShaderNode* makeShader(QByteArray const& source)
{
    ShaderNode* shader = new ShaderNode;
    shader->sourceType = SoShaderObject::GLSL_PROGRAM;
    // The source is held by the field, so the QByteArray may go out of scope after this.
    shader->sourceProgram = source.constData();
    return shader;
}

template <class Parameter>
NodeRef<Parameter> makeParameter(char const* uniform)
{
    NodeRef<Parameter> parameter(new Parameter);
    parameter->name = uniform;
    return parameter;
}

NodeRef<SoShaderProgram> makeProgram(SoShaderObject* vertexShader, SoShaderObject* fragmentShader)
{
    NodeRef<SoShaderProgram> program(new SoShaderProgram);
    // Slot 0 holds the vertex stage and slot 1 the fragment stage.
    program->shaderObject.set1Value(0, vertexShader);
    program->shaderObject.set1Value(1, fragmentShader);
    return program;
}

SbColor toSbColor(Vector3<double> const& colour)
{
    return SbColor(static_cast<float>(colour[0]), static_cast<float>(colour[1]), static_cast<float>(colour[2]));
}

// Writes the colours into ambientColor and diffuseColor from offset on; the specular colour is white.
void setMaterialColours(SoMaterial* material, int offset, std::vector<SbColor> const& colours)
{
    int const count = static_cast<int>(colours.size());
    // setValues writes count entries starting at offset and lengthens the field when needed;
    // entries before offset stay as they are.
    material->ambientColor.setValues(offset, count, colours.data());
    material->diffuseColor.setValues(offset, count, colours.data());
}

// These deleters let unique_ptr free the GSL objects on every return path of interpolateMaterial.
struct SplineDeleter
{
    void operator()(gsl_spline* spline) const { gsl_spline_free(spline); }
};
struct AcceleratorDeleter
{
    void operator()(gsl_interp_accel* accelerator) const { gsl_interp_accel_free(accelerator); }
};

// A cubic spline needs strictly increasing abscissae; equal neighbours count as unordered.
bool isStrictlyIncreasing(std::vector<double> const& xs)
{
    // Equal neighbours fail the test, so {1, 1, 2} is rejected and {0, 2, 5} passes; a NaN
    // anywhere fails too, including a lone first element.
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (std::isnan(xs[i]))
            return false;
        if (i > 0 && !(xs[i - 1] < xs[i]))
            return false;
    }
    return true;
}

// The spline's value at x; NaN (which the mapper paints white) outside the spline's data range,
// where GSL would raise a range error.
double evaluateInside(gsl_spline const* spline, gsl_interp_accel* accelerator, double x)
{
    // The test is written as a negation so that a NaN x also falls through to the NaN result.
    if (!(x >= spline->interp->xmin && x <= spline->interp->xmax))
        return NAN;
    return gsl_spline_eval(spline, x, accelerator);
}

} // namespace

void SoGeneralScene::initClass()
{
    SO_NODE_INIT_CLASS(SoGeneralScene, SoSeparator, "SoSeparator");
}

// The base separator reserves room for one child, the inner root. The colour mapper starts at the
// member default.
SoGeneralScene::SoGeneralScene() : SoSeparator(1), colourMapper(&defaultColourMapper)
{
    SO_NODE_CONSTRUCTOR(SoGeneralScene);
    initScene();
}

SoGeneralScene::~SoGeneralScene() = default;

void SoGeneralScene::initScene()
{
    root.reset(new SoSeparator);
    // The shader programs must exist before the groups below are built, because the groups add
    // them.
    prepareShaders();

    complexity = new SoComplexity;
    complexity->type = SoComplexity::SCREEN_SPACE;
    complexity->value = 1.0f;
    complexity->textureQuality = 1.0f;
    root->addChild(complexity);

    drawStyle = new SoDrawStyle;
    // The line width set here is the member's value at construction; setGLLineData later changes
    // currentLineWidth only.
    drawStyle->lineWidth = currentLineWidth;

    solidGroup = new SoSeparator;
    // The same drawStyle node also sits in changingGroup, so a style set by toggleDrawStyle (for
    // example LINES) also applies to solidGroup.
    solidGroup->addChild(drawStyle);
    solidGroup->addChild(flatProgram);
    root->addChild(solidGroup);

    shadedGroup = new SoSeparator;
    shadedGroup->addChild(litProgram);
    root->addChild(shadedGroup);

    // Child 0 is the lit program and child 1 the unlit one; these indices are the program values
    // in toggleDrawStyle's cycle table.
    shaderSwitch = new SoSwitch;
    shaderSwitch->addChild(litProgram);
    shaderSwitch->addChild(flatProgram);
    shaderSwitch->whichChild = 0;
    changingGroup = new SoSeparator;
    changingGroup->addChild(drawStyle);
    changingGroup->addChild(shaderSwitch);
    root->addChild(changingGroup);

    SoSeparator::addChild(root);
}

void SoGeneralScene::prepareShaders()
{
    QByteArray const vertexSource = readShaderSource(":/shaders/vert.glsl");
    QByteArray const fragmentSource = readShaderSource(":/shaders/frag.glsl");
    SoVertexShader* flatVertex = makeShader<SoVertexShader>(vertexSource);
    // Each shader is made twice from the same text so that each program has its own shader
    // objects, each with its own parameter list.
    SoVertexShader* litVertex = makeShader<SoVertexShader>(vertexSource);
    SoFragmentShader* flatFragment = makeShader<SoFragmentShader>(fragmentSource);
    SoFragmentShader* litFragment = makeShader<SoFragmentShader>(fragmentSource);

    prepareShaderParams();

    // A parameter on either shader object sets the uniform for the whole linked program, so useLight
    // is 0 throughout the unlit program and 1 throughout the lit one.
    flatVertex->parameter.set1Value(0, noLightParam);
    flatVertex->parameter.set1Value(1, useTextureParam);
    flatProgram = makeProgram(flatVertex, flatFragment);

    litVertex->parameter.set1Value(0, perspParam);
    litVertex->parameter.set1Value(1, lightParam);
    litVertex->parameter.set1Value(2, useTextureParam);
    litFragment->parameter.set1Value(0, lightDirParam);
    litFragment->parameter.set1Value(1, lightIntensityParam);
    litFragment->parameter.set1Value(2, shininessParam);
    litProgram = makeProgram(litVertex, litFragment);
}

void SoGeneralScene::prepareShaderParams()
{
    perspParam = makeParameter<SoShaderParameter1i>("isPersp");
    perspParam->value = 0;
    useTextureParam = makeParameter<SoShaderParameter1i>("useTexture");
    useTextureParam->value = 0;
    // Two parameters share the uniform name useLight: this one carries 0 for the unlit program,
    // and lightParam carries 1 for the lit one.
    noLightParam = makeParameter<SoShaderParameter1i>("useLight");
    noLightParam->value = 0;
    lightParam = makeParameter<SoShaderParameter1i>("useLight");
    lightParam->value = 1;
    lightDirParam = makeParameter<SoShaderParameterArray3f>("lightDir");
    lightIntensityParam = makeParameter<SoShaderParameterArray1f>("lightIntensity");
    shininessParam = makeParameter<SoShaderParameterArray1f>("shininess");
    lineColorsParam = makeParameter<SoShaderParameterArray4f>("lineColors");
    marginsParam = makeParameter<SoShaderParameterArray1f>("margins");
    numStepsParam = makeParameter<SoShaderParameterArray1i>("numSteps");
    stepsParam = makeParameter<SoShaderParameterArray1f>("steps");

    // The loop bounds 3 and 2 match the sizes of the static light and line tables.
    for (int i = 0; i < 3; ++i) {
        Vector3<double> const& direction = LIGHT_DIRS[i];
        lightDirParam->value.set1Value(i, SbVec3f(static_cast<float>(direction[0]), static_cast<float>(direction[1]),
                                                  static_cast<float>(direction[2])));
        lightIntensityParam->value.set1Value(i, static_cast<float>(LIGHT_INTENSITY[i]));
        shininessParam->value.set1Value(i, static_cast<float>(LIGHT_SHININESS[i]));
    }
    for (int j = 0; j < 2; ++j) {
        Vector3<double> const& colour = LINE_COLORS[j];
        lineColorsParam->value.set1Value(j, SbVec4f(static_cast<float>(colour[0]), static_cast<float>(colour[1]),
                                                    static_cast<float>(colour[2]), static_cast<float>(LINE_ALPHA[j])));
        marginsParam->value.set1Value(j, static_cast<float>(LINE_MARGINS[j]));
        numStepsParam->value.set1Value(j, LINE_NUM_STEPS[j]);
        stepsParam->value.set1Value(j, static_cast<float>(LINE_STEPS[j]));
    }
}

void SoGeneralScene::addSolid(SoNode* node)
{
    solidGroup->addChild(node);
}

void SoGeneralScene::addShaded(SoNode* node)
{
    shadedGroup->addChild(node);
}

void SoGeneralScene::addChanging(SoNode* node)
{
    changingGroup->addChild(node);
}

void SoGeneralScene::addChild(SoNode* node)
{
    SoSeparator::addChild(node);
}

void SoGeneralScene::getBoundingBox(SoGetBoundingBoxAction* action)
{
    SoSeparator::getBoundingBox(action);
}

void SoGeneralScene::setColourMapper(ColourMapper* mapper)
{
    // A null mapper restores the built-in default. Only the pointer is kept, so a mapper passed in
    // must outlive its use here.
    colourMapper = mapper ? mapper : &defaultColourMapper;
}

void SoGeneralScene::getColourMapperLimits(double& min, double& max)
{
    min = colourMapper->getMin();
    max = colourMapper->getMax();
}

void SoGeneralScene::setColourMapperLimits(double min, double max)
{
    // The mapping applies to whichever mapper is current, including the built-in default.
    colourMapper->setMapping(min, max);
}

void SoGeneralScene::getLightingParameters(
    SoShaderParameterArray3f*& directions,
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the scene's lighting parameters, in order
    SoShaderParameterArray1f*& intensities, SoShaderParameterArray1f*& shininess)
{
    directions = lightDirParam;
    intensities = lightIntensityParam;
    shininess = shininessParam;
}

void SoGeneralScene::setGLLineData(SbVec2f range, float step)
{
    lineWidthRange = range;
    lineWidthStep = step;
    // Starting at the range minimum; drawStyle keeps its old width until the next setLineWidth
    // call.
    currentLineWidth = range[0];
}

void SoGeneralScene::setShaderPersp(bool persp)
{
    if (perspParam)
        perspParam->value = persp ? 1 : 0;
}

bool SoGeneralScene::isShaderPersp()
{
    return perspParam && perspParam->value.getValue() != 0;
}

void SoGeneralScene::toggleDrawStyle(bool shiftDown)
{
    if (shiftDown) {
        // With Shift held, only the complexity mode flips between screen space and bounding box,
        // and the draw-style cycle does not advance.
        bool const screenSpace = complexity->type.getValue() == SoComplexity::SCREEN_SPACE;
        complexity->type = screenSpace ? SoComplexity::BOUNDING_BOX : SoComplexity::SCREEN_SPACE;
        return;
    }
    struct Step
    {
        int program;
        SoDrawStyle::Style style;
    };
    // Successive presses step through index 0 (unlit, filled), then 1 (unlit wire frame), then 2
    // (lit, filled), and then wrap back to 0.
    static const Step cycle[3] = {
        {1, SoDrawStyle::FILLED}, // unlit, filled
        {1, SoDrawStyle::LINES},  // unlit wire frame
        {0, SoDrawStyle::FILLED}, // lit, filled: the look at construction
    };
    shaderSwitch->whichChild = cycle[drawStyleIndex].program;
    drawStyle->style = cycle[drawStyleIndex].style;
    drawStyleIndex = (drawStyleIndex + 1) % 3;
}

void SoGeneralScene::setLineWidth(float width)
{
    currentLineWidth = width;
    drawStyle->lineWidth = width;
}

bool SoGeneralScene::processSoEvent(SoEvent const* event)
{
    if (!event || !event->isOfType(SoKeyboardEvent::getClassTypeId()))
        return false;
    SoKeyboardEvent const* keyEvent = static_cast<SoKeyboardEvent const*>(event);
    if (keyEvent->getState() != SoButtonEvent::DOWN)
        return false;
    switch (keyEvent->getKey()) {
    case SoKeyboardEvent::EQUAL: {
        float const width = currentLineWidth + lineWidthStep;
        // Widths past the limit are ignored, yet the key still counts as handled. For example,
        // with range [1, 10], step 0.5 and current width 9.8, the new width 10.3 is refused.
        if (width <= lineWidthRange[1])
            setLineWidth(width);
        return true;
    }
    case SoKeyboardEvent::MINUS: {
        float const width = currentLineWidth - lineWidthStep;
        if (width >= lineWidthRange[0])
            setLineWidth(width);
        return true;
    }
    case SoKeyboardEvent::SPACE:
        toggleDrawStyle(keyEvent->wasShiftDown());
        return true;
    default:
        // Keys the scene does not use return false, so the viewer can act on them.
        return false;
    }
}

bool SoGeneralScene::processPickEvent(SoPickedPoint const*)
{
    // The base scene consumes no picks, so a Ctrl-click re-centres the viewer instead.
    return false;
}

void SoGeneralScene::update() {}

void SoGeneralScene::generateMaterial(ColourMapper* mapper, SoMaterial* material, int offset,
                                      std::vector<double> const& values)
{
    // A default-constructed mapper stands in when none is given, and it lives only for this call.
    ColourMapper fallback;
    ColourMapper const& useMapper = mapper ? *mapper : fallback;
    // Only one specular value is set, white, while ambient and diffuse get one entry per value
    // starting at offset.
    material->specularColor.setValue(SbColor(1.0f, 1.0f, 1.0f));
    std::vector<SbColor> colours(values.size());
    Vector3<double> colour;
    for (std::size_t i = 0; i < values.size(); ++i) {
        useMapper.getColour(values[i], colour);
        colours[i] = toSbColor(colour);
    }
    setMaterialColours(material, offset, colours);
}

void SoGeneralScene::interpolateMaterial(ColourMapper* mapper, SoMaterial* material, int offset,
                                         std::vector<double> const& xs, std::vector<double> const& ys,
                                         std::vector<double> const& xsNew)
{
    std::size_t const m = std::min(xs.size(), ys.size());
    std::size_t const n = xsNew.size();
    // The spline uses the first m pairs; fewer than three points, which GSL's cubic spline cannot
    // take, or fewer than three targets leave the material untouched.
    if (m < 3 || n < 3)
        return;
    ColourMapper fallback;
    ColourMapper const& useMapper = mapper ? *mapper : fallback;
    material->specularColor.setValue(SbColor(1.0f, 1.0f, 1.0f));
    // The whole of xs is checked, not only its first m entries. When it fails, setValue shrinks
    // ambient and diffuse to a single black entry.
    if (!isStrictlyIncreasing(xs)) {
        material->ambientColor.setValue(SbColor(0.0f, 0.0f, 0.0f));
        material->diffuseColor.setValue(SbColor(0.0f, 0.0f, 0.0f));
        return;
    }

    // The spline and accelerator are freed by the deleters above when the function returns.
    std::unique_ptr<gsl_spline, SplineDeleter> spline(gsl_spline_alloc(gsl_interp_cspline, m));
    std::unique_ptr<gsl_interp_accel, AcceleratorDeleter> accelerator(gsl_interp_accel_alloc());
    gsl_spline_init(spline.get(), xs.data(), ys.data(), m);
    std::vector<SbColor> colours(n);
    Vector3<double> colour;
    for (std::size_t i = 0; i < n; ++i) {
        // Targets outside the data range get NaN; for example, with xs {0, 1, 2}, the target 2.5
        // does.
        useMapper.getColour(evaluateInside(spline.get(), accelerator.get(), xsNew[i]), colour);
        colours[i] = toSbColor(colour);
    }
    setMaterialColours(material, offset, colours);
}
