#pragma once

#include <orvista/OrvistaExport.h>
#include <orvista/Mesh.h>

#include <mathora/Quaternion.h>
#include <mathora/Vector3.h>

#include <vector>

// A tube of constant radius around a framed polyline, with flat end caps. Row i is the ring around
// curve point i; the last column repeats column 0 so that every ring closes exactly.
class ORVISTA_EXPORT TubeMesh : public Mesh
{
public:
    // No grid (subclasses fill it); radius at least 0.0001 by absolute value, at least 3 slices.
    // The flags choose the caps' materials under per-vertex binding: the lower cap in the last ring's
    // material, the upper cap in the first ring's.
    TubeMesh(double radius, int slices, bool lowerCapFromLastRing, bool upperCapFromFirstRing);
    // The tube around the points, each ring starting in the direction of its frame's second column and
    // running counter-clockwise about the tangent; radius at least 0.01 by absolute value. Fewer than
    // two points or frames give an empty tube; surplus points or frames are ignored.
    TubeMesh(std::vector<mathora::Vector3<double>> const& curvePoints,
             std::vector<mathora::Quaternion<double>> const& frames, double radius, int slices,
             bool lowerCapFromLastRing, bool upperCapFromFirstRing);

    // One material per ring.
    int getMaterialIndex(int i, int j) const override;
    void render(SoGLRenderAction* action, int materialOffset) override;
    void generate(SoMeshShape* shape, SoAction* action) override;
    // The surface's triangles and those of the caps; 0 for an invalid tube.
    int getPrimitiveCount() override;

    using Mesh::isValid;
    // At least two rings of at least three distinct points, with storage.
    virtual bool isValid();
    // Normal of the last or first ring's plane, pointing back along the curve; zero for an invalid tube.
    virtual mathora::Vector3<double> getUpperCapNormal();
    virtual mathora::Vector3<double> getLowerCapNormal();
    // out[k] = cos(k * step) * u + sin(k * step) * v for the width - 1 distinct ring points,
    // step = 2 pi / (width - 1).
    virtual void generate3DCircle(mathora::Vector3<double> u, mathora::Vector3<double> v,
                                  mathora::Vector3<double>* out);

protected:
    double radius;
    int numSlices;
    bool lowerCapFromLastRing;
    bool upperCapFromFirstRing;

private:
    mathora::Vector3<double> ringNormal(int ring);
    void buildRing(int ring, mathora::Vector3<double> const& centre, mathora::Vector3<double> const& tangent,
                   mathora::Quaternion<double> const& frame);
    void renderCap(SoMaterialBundle& bundle, int ring, int materialIndex, mathora::Vector3<double> const& normal,
                   bool texture, bool withNormal, double t);
    void generateCap(SoMeshShape* shape, SoAction* action, int ring, mathora::Vector3<double> const& normal);
};
