#pragma once

#include <orvista/Mesh.h>
#include <orvista/SoMeshShape.h>

#include <memory>

// The smallest concrete mesh shape: owns a mesh and forwards rendering, box and primitives to it.
class TestMeshShape : public SoMeshShape
{
    SO_NODE_HEADER(TestMeshShape);

public:
    // Registers the class on first use.
    static void initClass();

    TestMeshShape();
    explicit TestMeshShape(std::unique_ptr<Mesh> mesh);

    Mesh* getMesh() const { return mesh.get(); }

protected:
    ~TestMeshShape() override;
    void GLRender(SoGLRenderAction* action) override;
    void computeBBox(SoAction* action, SbBox3f& box, SbVec3f& centre) override;
    void generatePrimitives(SoAction* action) override;

private:
    std::unique_ptr<Mesh> mesh;
};
