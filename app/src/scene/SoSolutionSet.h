#pragma once

#include <orvista/SoMeshShape.h>

#include <memory>

class SolutionSet;
class SolutionSetMesh;

// The solution-set surface as a shape: owns one SolutionSetMesh and forwards rendering, picking
// primitives, bounding box and primitive count to it. Colours come from a per-vertex material in
// front of the shape, indexed by the nodes' data indices.
class SoSolutionSet : public SoMeshShape
{
    SO_NODE_HEADER(SoSolutionSet);

public:
    // Registers the node type; once, after SoMeshShape::initClass().
    static void initClass();

    // With a solution set (borrowed, must outlive the shape) builds its mesh; without one the
    // shape holds no mesh and draws nothing.
    explicit SoSolutionSet(SolutionSet* solutionSet = nullptr);

    // The owned mesh, or null.
    SolutionSetMesh* getSolutionSetMesh();
    // Recomputes the mesh from the solution set's data and the coordinate choice.
    void update();
    // Destroys the mesh; the shape then draws nothing.
    void clear();

    void GLRender(SoGLRenderAction* action) override;
    void getPrimitiveCount(SoGetPrimitiveCountAction* action) override;

protected:
    ~SoSolutionSet() override;

    void computeBBox(SoAction* action, SbBox3f& box, SbVec3f& center) override;
    void generatePrimitives(SoAction* action) override;

private:
    std::unique_ptr<SolutionSetMesh> mesh;
};
