/*
 * Unit tests for the SoGeneralScene separator node, which builds a sub-graph of shared style and
 * shader nodes, answers key presses and colours materials through a ColourMapper. Fixture tests
 * each get a new scene and read its protected members through SceneProbe. Key handling is driven
 * only through processSoEvent, so each assertion sees the same path a viewer's events take. The
 * static material helpers are tested on their own with materials that the tests reference and
 * release themselves.
 */
#include <orvista/SoGeneralScene.h>

#include <Inventor/events/SoKeyboardEvent.h>
#include <Inventor/events/SoMouseButtonEvent.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoFragmentShader.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoShaderParameter.h>
#include <Inventor/nodes/SoShaderProgram.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoVertexShader.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Opens the scene's protected members to the tests.
class SceneProbe : public SoGeneralScene
{
public:
    using SoGeneralScene::changingGroup;
    using SoGeneralScene::colourMapper;
    using SoGeneralScene::complexity;
    using SoGeneralScene::currentLineWidth;
    using SoGeneralScene::defaultColourMapper;
    using SoGeneralScene::drawStyle;
    using SoGeneralScene::flatProgram;
    using SoGeneralScene::lightDirParam;
    using SoGeneralScene::lightIntensityParam;
    using SoGeneralScene::lightParam;
    using SoGeneralScene::lineColorsParam;
    using SoGeneralScene::litProgram;
    using SoGeneralScene::marginsParam;
    using SoGeneralScene::noLightParam;
    using SoGeneralScene::numStepsParam;
    using SoGeneralScene::perspParam;
    using SoGeneralScene::root;
    using SoGeneralScene::shadedGroup;
    using SoGeneralScene::shaderSwitch;
    using SoGeneralScene::shininessParam;
    using SoGeneralScene::solidGroup;
    using SoGeneralScene::stepsParam;
    using SoGeneralScene::useTextureParam;
};

// Each test gets a new scene held by exactly one reference, and TearDown releases it.
class SoGeneralSceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        scene = new SceneProbe;
        // A new Coin node starts with no references, so this ref keeps the scene and the nodes
        // under it alive until TearDown's unref.
        scene->ref();
    }
    void TearDown() override { scene->unref(); }

    // Builds a key-down event, with shift set only when asked, and returns whether the scene
    // consumed it.
    bool press(SoKeyboardEvent::Key key, bool shift = false)
    {
        SoKeyboardEvent event;
        event.setKey(key);
        event.setState(SoButtonEvent::DOWN);
        event.setShiftDown(shift ? TRUE : FALSE);
        return scene->processSoEvent(&event);
    }

    SceneProbe* scene = nullptr;
};

// Copies the child pointers in order so that a whole list can be compared in one expectation.
std::vector<SoNode*> childrenOf(SoGroup* group)
{
    std::vector<SoNode*> children;
    for (int i = 0; i < group->getNumChildren(); ++i)
        children.push_back(group->getChild(i));
    return children;
}

// Lists the parameter nodes of one shader of a program; index 0 is the vertex shader and 1 the
// fragment shader, as the shader test below checks.
std::vector<SoNode*> parametersOf(SoShaderProgram* program, int shader)
{
    SoShaderObject* object = static_cast<SoShaderObject*>(program->shaderObject[shader]);
    std::vector<SoNode*> parameters;
    for (int i = 0; i < object->parameter.getNum(); ++i)
        parameters.push_back(object->parameter[i]);
    return parameters;
}

SoShaderObject* shaderOf(SoShaderProgram* program, int index)
{
    return static_cast<SoShaderObject*>(program->shaderObject[index]);
}

} // namespace

// The same drawStyle node sits under both solidGroup and changingGroup, and each program appears
// twice: once in its own group and once under shaderSwitch. whichChild 0 means the lit program is
// chosen at the start.
TEST_F(SoGeneralSceneTest, BuildsItsSubGraphWithSharedStyleAndPrograms)
{
    EXPECT_EQ(scene->getTypeId(), SoGeneralScene::getClassTypeId());
    EXPECT_EQ(SoGeneralScene::getClassTypeId().getParent(), SoSeparator::getClassTypeId());
    // The root must be the scene's only child at the start, because a plain addChild later places
    // nodes beside it.
    EXPECT_EQ(childrenOf(scene), std::vector<SoNode*>({scene->root}));
    EXPECT_EQ(childrenOf(scene->root),
              std::vector<SoNode*>({scene->complexity, scene->solidGroup, scene->shadedGroup, scene->changingGroup}));
    EXPECT_EQ(childrenOf(scene->solidGroup), std::vector<SoNode*>({scene->drawStyle, scene->flatProgram}));
    EXPECT_EQ(childrenOf(scene->shadedGroup), std::vector<SoNode*>({scene->litProgram}));
    EXPECT_EQ(childrenOf(scene->changingGroup), std::vector<SoNode*>({scene->drawStyle, scene->shaderSwitch}));
    EXPECT_EQ(childrenOf(scene->shaderSwitch), std::vector<SoNode*>({scene->litProgram, scene->flatProgram}));
    EXPECT_EQ(scene->shaderSwitch->whichChild.getValue(), 0);
    EXPECT_EQ(scene->complexity->type.getValue(), SoComplexity::SCREEN_SPACE);
    EXPECT_EQ(scene->complexity->value.getValue(), 1.0f);
    EXPECT_EQ(scene->complexity->textureQuality.getValue(), 1.0f);
    EXPECT_EQ(scene->drawStyle->lineWidth.getValue(), 0.0f);
    EXPECT_EQ(scene->drawStyle->style.getValue(), SoDrawStyle::FILLED);
}

// The expected indices follow the fixed children: solid after drawStyle and flatProgram (2),
// shaded after litProgram (1), changing after drawStyle and shaderSwitch (2).
TEST_F(SoGeneralSceneTest, AddOperationsAppendToTheirGroups)
{
    SoCube* solid = new SoCube;
    SoCube* shaded = new SoCube;
    SoCube* changing = new SoCube;
    SoCube* beside = new SoCube;
    scene->addSolid(solid);
    scene->addShaded(shaded);
    scene->addChanging(changing);
    // The inherited addChild puts the node next to root, outside all three groups.
    scene->addChild(beside);
    EXPECT_EQ(scene->solidGroup->getChild(2), solid);
    EXPECT_EQ(scene->shadedGroup->getChild(1), shaded);
    EXPECT_EQ(scene->changingGroup->getChild(2), changing);
    EXPECT_EQ(childrenOf(scene), std::vector<SoNode*>({scene->root, beside}));
}

// Both programs hold the same pair of GLSL sources; only their parameter nodes differ. The same
// useTextureParam node is shared by the two vertex shaders.
TEST_F(SoGeneralSceneTest, ProgramsReadTheShaderResourcesAndCarryTheirParameters)
{
    for (SoShaderProgram* program : {scene->flatProgram, scene->litProgram}) {
        ASSERT_EQ(program->shaderObject.getNum(), 2);
        SoShaderObject* vertex = shaderOf(program, 0);
        SoShaderObject* fragment = shaderOf(program, 1);
        EXPECT_TRUE(vertex->isOfType(SoVertexShader::getClassTypeId()));
        EXPECT_TRUE(fragment->isOfType(SoFragmentShader::getClassTypeId()));
        EXPECT_EQ(vertex->sourceType.getValue(), SoShaderObject::GLSL_PROGRAM);
        EXPECT_EQ(fragment->sourceType.getValue(), SoShaderObject::GLSL_PROGRAM);
        EXPECT_NE(vertex->sourceProgram.getValue().find("Simple vertex shader for per pixel lighting"), -1);
        EXPECT_NE(vertex->sourceProgram.getValue().find("ftransform()"), -1);
        EXPECT_NE(fragment->sourceProgram.getValue().find("gl_FragColor"), -1);
    }
    // The flat program's vertex shader gets noLightParam and the lit one gets lightParam. Both are
    // named useLight, with values 0 and 1, so one shader source serves both looks.
    EXPECT_EQ(parametersOf(scene->flatProgram, 0), std::vector<SoNode*>({scene->noLightParam, scene->useTextureParam}));
    EXPECT_TRUE(parametersOf(scene->flatProgram, 1).empty());
    EXPECT_EQ(parametersOf(scene->litProgram, 0),
              std::vector<SoNode*>({scene->perspParam, scene->lightParam, scene->useTextureParam}));
    EXPECT_EQ(parametersOf(scene->litProgram, 1),
              std::vector<SoNode*>({scene->lightDirParam, scene->lightIntensityParam, scene->shininessParam}));

    SoShaderParameterArray3f* directions = nullptr;
    SoShaderParameterArray1f* intensities = nullptr;
    SoShaderParameterArray1f* shininess = nullptr;
    // The out-arguments receive the lit fragment shader's own parameter nodes, so a caller's edits
    // reach the program directly.
    scene->getLightingParameters(directions, intensities, shininess);
    EXPECT_EQ(directions, scene->lightDirParam);
    EXPECT_EQ(intensities, scene->lightIntensityParam);
    EXPECT_EQ(shininess, scene->shininessParam);
}

TEST_F(SoGeneralSceneTest, ParametersStartWithTheClassConstants)
{
    struct IntParameter
    {
        SoShaderParameter1i* node;
        char const* name;
        int value;
    };
    // noLightParam and lightParam share the uniform name and differ only in value.
    IntParameter const ints[] = {{scene->perspParam, "isPersp", 0},
                                 {scene->useTextureParam, "useTexture", 0},
                                 {scene->noLightParam, "useLight", 0},
                                 {scene->lightParam, "useLight", 1}};
    for (IntParameter const& p : ints) {
        EXPECT_EQ(p.node->name.getValue(), SbString(p.name));
        EXPECT_EQ(p.node->value.getValue(), p.value) << p.name;
    }
    EXPECT_EQ(scene->lightDirParam->name.getValue(), SbString("lightDir"));
    EXPECT_EQ(scene->lightIntensityParam->name.getValue(), SbString("lightIntensity"));
    EXPECT_EQ(scene->shininessParam->name.getValue(), SbString("shininess"));
    ASSERT_EQ(scene->lightDirParam->value.getNum(), 3);
    EXPECT_EQ(scene->lightDirParam->value[0], SbVec3f(0.2f, -0.2f, -1.0f));
    EXPECT_EQ(scene->lightDirParam->value[1], SbVec3f(-0.2f, -0.2f, -1.0f));
    EXPECT_EQ(scene->lightDirParam->value[2], SbVec3f(0.0f, 0.2f, -1.0f));
    // Reads the first three floats straight from the field's storage.
    EXPECT_EQ(std::vector<float>(scene->lightIntensityParam->value.getValues(0),
                                 scene->lightIntensityParam->value.getValues(0) + 3),
              std::vector<float>({1, 0, 0}));
    EXPECT_EQ(
        std::vector<float>(scene->shininessParam->value.getValues(0), scene->shininessParam->value.getValues(0) + 3),
        std::vector<float>({10, 10, 10}));

    // These parameters are not among the four shaders' lists checked above; only their names and
    // stored values are checked here.
    EXPECT_EQ(scene->lineColorsParam->name.getValue(), SbString("lineColors"));
    ASSERT_EQ(scene->lineColorsParam->value.getNum(), 2);
    EXPECT_EQ(scene->lineColorsParam->value[0], SbVec4f(1, 1, 1, 1));
    EXPECT_EQ(scene->lineColorsParam->value[1], SbVec4f(0, 0, 0, 1));
    EXPECT_EQ(scene->marginsParam->name.getValue(), SbString("margins"));
    EXPECT_EQ(scene->marginsParam->value[1], 0.002f);
    EXPECT_EQ(scene->numStepsParam->name.getValue(), SbString("numSteps"));
    EXPECT_EQ(scene->numStepsParam->value[1], 10);
    EXPECT_EQ(scene->stepsParam->name.getValue(), SbString("steps"));
    EXPECT_EQ(scene->stepsParam->value[1], 0.1f);
}

// Each Space press moves the look one step. Starting from lit filled, four presses pass through
// the whole three-step cycle and return to unlit filled. Complexity stays at SCREEN_SPACE
// throughout.
TEST_F(SoGeneralSceneTest, SpaceCyclesUnlitFilledUnlitLinesLitFilled)
{
    struct Step
    {
        char const* look;
        int program; // whichChild of the shader switch: 0 lit, 1 unlit
        SoDrawStyle::Style style;
    };
    // The cycle order is: unlit filled, unlit lines, lit filled, then round again.
    Step const steps[] = {
        {"unlit filled", 1, SoDrawStyle::FILLED},
        {"unlit lines", 1, SoDrawStyle::LINES},
        {"lit filled", 0, SoDrawStyle::FILLED},
        {"unlit filled again", 1, SoDrawStyle::FILLED},
    };
    for (Step const& step : steps) {
        EXPECT_TRUE(press(SoKeyboardEvent::SPACE)) << step.look;
        EXPECT_EQ(scene->shaderSwitch->whichChild.getValue(), step.program) << step.look;
        EXPECT_EQ(scene->drawStyle->style.getValue(), step.style) << step.look;
        EXPECT_EQ(scene->complexity->type.getValue(), SoComplexity::SCREEN_SPACE) << step.look;
    }
}

// Shift+Space toggles complexity between BOUNDING_BOX and SCREEN_SPACE, and toggleDrawStyle(true)
// takes the same branch. Starting from OBJECT_SPACE, the toggle goes to SCREEN_SPACE, not to
// BOUNDING_BOX.
TEST_F(SoGeneralSceneTest, ShiftSpaceSwitchesBoundingBoxDrawingOnAndOff)
{
    EXPECT_TRUE(press(SoKeyboardEvent::SPACE, true));
    EXPECT_EQ(scene->complexity->type.getValue(), SoComplexity::BOUNDING_BOX);
    EXPECT_TRUE(press(SoKeyboardEvent::SPACE, true));
    EXPECT_EQ(scene->complexity->type.getValue(), SoComplexity::SCREEN_SPACE);
    scene->complexity->type = SoComplexity::OBJECT_SPACE;
    scene->toggleDrawStyle(true);
    EXPECT_EQ(scene->complexity->type.getValue(), SoComplexity::SCREEN_SPACE);
    // The draw-style cycle is untouched.
    EXPECT_EQ(scene->shaderSwitch->whichChild.getValue(), 0);
    EXPECT_EQ(scene->drawStyle->style.getValue(), SoDrawStyle::FILLED);
}

// With a range of 1 to 10, the current width starts at the lower end, 1. The draw style's
// lineWidth keeps its initial 0 until a width key actually changes the width.
TEST_F(SoGeneralSceneTest, WidthKeysStepWithinTheRange)
{
    scene->setGLLineData(SbVec2f(1, 10), 1);
    EXPECT_EQ(scene->currentLineWidth, 1.0f);
    EXPECT_EQ(scene->drawStyle->lineWidth.getValue(), 0.0f) << "untouched until the next width key";

    struct Press
    {
        char const* what;
        SoKeyboardEvent::Key key;
        int times;
        float expectedWidth;
        float expectedStyleWidth; // the draw style changes only with the width
    };
    // Worked steps: MINUS at 1 is clamped, so nothing changes and the style stays 0. Nine EQUALs
    // give 1+9 = 10. One more EQUAL is clamped at 10. MINUS then gives 9, and the style follows
    // each change.
    Press const presses[] = {
        {"minus at the lower end keeps 1", SoKeyboardEvent::MINUS, 1, 1.0f, 0.0f},
        {"nine equals reach 10", SoKeyboardEvent::EQUAL, 9, 10.0f, 10.0f},
        {"a tenth keeps 10", SoKeyboardEvent::EQUAL, 1, 10.0f, 10.0f},
        {"minus steps back", SoKeyboardEvent::MINUS, 1, 9.0f, 9.0f},
    };
    for (Press const& p : presses) {
        for (int i = 0; i < p.times; ++i)
            EXPECT_TRUE(press(p.key)) << p.what;
        EXPECT_EQ(scene->currentLineWidth, p.expectedWidth) << p.what;
        EXPECT_EQ(scene->drawStyle->lineWidth.getValue(), p.expectedStyleWidth) << p.what;
    }
}

// Only key-down events for the scene's own keys are consumed. An unknown key, a key release, a
// mouse button and null input all return false and leave the shader choice at 0.
TEST_F(SoGeneralSceneTest, OnlyItsKeyPressesAreConsumed)
{
    EXPECT_FALSE(press(SoKeyboardEvent::A));
    SoKeyboardEvent release;
    release.setKey(SoKeyboardEvent::SPACE);
    release.setState(SoButtonEvent::UP);
    EXPECT_FALSE(scene->processSoEvent(&release));
    SoMouseButtonEvent click;
    click.setButton(SoMouseButtonEvent::BUTTON1);
    click.setState(SoButtonEvent::DOWN);
    EXPECT_FALSE(scene->processSoEvent(&click));
    EXPECT_FALSE(scene->processSoEvent(nullptr));
    EXPECT_FALSE(scene->processPickEvent(nullptr));
    EXPECT_EQ(scene->shaderSwitch->whichChild.getValue(), 0);
}

// The default mapper spans 0 to 1. setColourMapperLimits takes the values in either order: (9, 4)
// becomes min 4 and max 9 on the mapper in use.
TEST_F(SoGeneralSceneTest, ColourMapperInUseAndItsLimits)
{
    double min = -1, max = -1;
    scene->getColourMapperLimits(min, max);
    EXPECT_EQ(min, 0.0);
    EXPECT_EQ(max, 1.0);

    // The scene stores this stack object's address, so the test switches back to the default
    // before custom leaves scope.
    ColourMapper custom(3.0, 7.0);
    scene->setColourMapper(&custom);
    EXPECT_EQ(scene->colourMapper, &custom);
    scene->setColourMapperLimits(9.0, 4.0);
    EXPECT_EQ(custom.getMin(), 4.0);
    EXPECT_EQ(custom.getMax(), 9.0);
    scene->getColourMapperLimits(min, max);
    EXPECT_EQ(min, 4.0);
    EXPECT_EQ(max, 9.0);

    // Passing null restores the scene's own default mapper along with its 0 to 1 limits.
    scene->setColourMapper(nullptr);
    EXPECT_EQ(scene->colourMapper, &scene->defaultColourMapper);
    scene->getColourMapperLimits(min, max);
    EXPECT_EQ(min, 0.0);
    EXPECT_EQ(max, 1.0);
}

// The perspective flag is held in perspParam's value, where 1 means true, and starts false.
TEST_F(SoGeneralSceneTest, ShaderPerspectiveFlag)
{
    EXPECT_FALSE(scene->isShaderPersp());
    scene->setShaderPersp(true);
    EXPECT_TRUE(scene->isShaderPersp());
    EXPECT_EQ(scene->perspParam->value.getValue(), 1);
    scene->setShaderPersp(false);
    EXPECT_FALSE(scene->isShaderPersp());
}

// Five inner nodes, including the two programs that each have two parents, get one extra
// reference. After the scene is released, each count drops back to exactly 1, which shows the
// scene let go of every reference it held on them.
TEST_F(SoGeneralSceneTest, ReleasingTheSceneReleasesItsNodes)
{
    std::vector<SoNode*> const held = {scene->root, scene->litProgram, scene->flatProgram, scene->lightParam,
                                       scene->stepsParam};
    for (SoNode* node : held)
        node->ref();
    scene->unref();
    // A new scene is made so that TearDown still has one reference to drop.
    scene = new SceneProbe; // for TearDown
    scene->ref();
    for (SoNode* node : held) {
        EXPECT_EQ(node->getRefCount(), 1) << node->getTypeId().getName().getString();
        node->unref();
    }
}

namespace {

// With a mapper over 0 to 2, the values 0, 1 and 2 map to BLUE, GREEN and RED, as the first
// material test expects.
SbColor const BLUE(0, 0, 1), GREEN(0, 1, 0), RED(1, 0, 0), BLACK(0, 0, 0), WHITE(1, 1, 1), GREY(0.5f, 0.5f, 0.5f);

// A material with two known entries in its colour fields.
SoMaterial* twoEntryMaterial()
{
    // The caller owns this reference and must unref the material.
    SoMaterial* material = new SoMaterial;
    material->ref();
    // Two known grey entries let a test see which entries a helper overwrote and which it left
    // alone.
    material->ambientColor.setValues(0, 2, std::vector<SbColor>({GREY, GREY}).data());
    material->diffuseColor.setValues(0, 2, std::vector<SbColor>({GREY, GREY}).data());
    material->specularColor.setValues(0, 2, std::vector<SbColor>({GREY, GREY}).data());
    return material;
}

// Copies every value of a multi-value colour field in order.
std::vector<SbColor> colours(SoMFColor const& field)
{
    return std::vector<SbColor>(field.getValues(0), field.getValues(0) + field.getNum());
}

} // namespace

// generateMaterial writes one mapped colour per value, starting at the offset. Entries before the
// offset keep their grey. Ambient is set equal to diffuse, and specular is reduced to a single
// white entry.
TEST(SoGeneralSceneMaterial, GenerateColoursEntriesFromTheOffsetOn)
{
    SoMaterial* material = twoEntryMaterial();
    ColourMapper mapper(0.0, 2.0);
    // Offset 2 with three values extends the two-entry fields to five.
    SoGeneralScene::generateMaterial(&mapper, material, 2, {0.0, 1.0, 2.0});
    std::vector<SbColor> const expected = {GREY, GREY, BLUE, GREEN, RED};
    EXPECT_EQ(colours(material->diffuseColor), expected);
    EXPECT_EQ(colours(material->ambientColor), expected);
    EXPECT_EQ(colours(material->specularColor), std::vector<SbColor>({WHITE}));

    // Without a mapper the default one (0 to 1) colours the values.
    SoGeneralScene::generateMaterial(nullptr, material, 0, {1.0});
    EXPECT_EQ(material->diffuseColor[0], RED);
    EXPECT_EQ(material->diffuseColor[2], BLUE);
    material->unref();
}

// interpolateMaterial fits a natural cubic spline through (xs, ys) and colours its values at
// xsNew, starting at the offset. With fewer than three data points or three new abscissae, the
// material is left untouched. Abscissae that are out of order, repeated or NaN replace diffuse
// with one black entry.
TEST(SoGeneralSceneMaterial, InterpolateResamplesACubicSplineOrPaintsBlack)
{
    struct Case
    {
        char const* what;
        std::vector<double> xs, ys, xsNew;
        std::vector<SbColor> expectedDiffuse;
    };
    std::vector<double> const line = {0.0, 0.25, 0.5, 1.0};
    // Worked case: ys = xs/4, so at 0, 2 and 4 the spline gives 0, 0.5 and 1. The default 0 to 1
    // mapper turns these into BLUE, GREEN and RED after the kept grey at entry 0.
    Case const cases[] = {
        // The natural spline through points on a line is that line.
        {"spline through a line", {0, 1, 2, 4}, line, {0, 2, 4}, {GREY, BLUE, GREEN, RED}},
        {"the extra point of the longer vector is unused", {0, 1, 2, 4, 5}, line, {0, 2, 4}, {GREY, BLUE, GREEN, RED}},
        {"two data points do nothing", {0, 1}, {0, 1}, {0, 0.5, 1}, {GREY, GREY}},
        {"two new abscissae do nothing", {0, 1, 2}, {0, 1, 2}, {0, 1}, {GREY, GREY}},
        {"unordered abscissae paint black", {0, 2, 1}, {0, 1, 2}, {0, 1, 2}, {BLACK}},
        {"unordered past the used points paint black", {0, 1, 2, -1}, {0, 1, 2}, {0, 1, 2}, {BLACK}},
        {"equal abscissae paint black", {0, 1, 1, 2}, {0, 1, 2, 3}, {0, 1, 2}, {BLACK}},
        {"NaN abscissae paint black", {0, std::nan(""), 2}, {0, 1, 2}, {0, 1, 2}, {BLACK}},
        {"new abscissae outside the data are white", {0, 1, 2, 4}, line, {-1, 2, 5}, {GREY, WHITE, GREEN, WHITE}},
    };
    for (Case const& c : cases) {
        SoMaterial* material = twoEntryMaterial();
        // Offset 1 keeps the first grey entry whenever colours are written.
        SoGeneralScene::interpolateMaterial(nullptr, material, 1, c.xs, c.ys, c.xsNew);
        std::vector<SbColor> const diffuse = colours(material->diffuseColor);
        ASSERT_EQ(diffuse.size(), c.expectedDiffuse.size()) << c.what;
        // The spline's values carry rounding of order 1e-16, far below a float colour step.
        for (std::size_t i = 0; i < diffuse.size(); ++i)
            EXPECT_TRUE(diffuse[i].equals(c.expectedDiffuse[i], 1e-6f)) << c.what << ", entry " << i;
        EXPECT_EQ(colours(material->ambientColor), diffuse) << c.what;
        // Specular becomes a single white entry only when diffuse was rewritten; in the cases that
        // do nothing, it keeps both greys.
        bool const changed = diffuse != std::vector<SbColor>({GREY, GREY});
        EXPECT_EQ(colours(material->specularColor),
                  changed ? std::vector<SbColor>({WHITE}) : std::vector<SbColor>({GREY, GREY}))
            << c.what;
        material->unref();
    }
}
