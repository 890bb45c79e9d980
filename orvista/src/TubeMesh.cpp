#include <orvista/TubeMesh.h>

#include <orvista/SoMeshShape.h>

#include <mathora/Matrix3.h>

#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/bundles/SoMaterialBundle.h>
#include <Inventor/elements/SoGLTextureEnabledElement.h>
#include <Inventor/system/gl.h>

#include <algorithm>
#include <cmath>

using mathora::Matrix3;
using mathora::Quaternion;
using mathora::Vector3;

namespace {

// Adds the direction of a segment; a segment of length 0 (a point given twice) has none.
void addDirection(Vector3<double>& sum, Vector3<double> const& segment)
{
    double const length = segment.getNorm();
    if (length > 0.0)
        sum += segment / length;
}

// Unit tangent of a polyline at point i, from its one or two neighbouring segments; the zero vector
// when both have length 0.
Vector3<double> tangentAt(std::vector<Vector3<double>> const& curvePoints, std::size_t i)
{
    Vector3<double> tangent;
    if (i > 0)
        addDirection(tangent, curvePoints[i] - curvePoints[i - 1]);
    if (i + 1 < curvePoints.size())
        addDirection(tangent, curvePoints[i + 1] - curvePoints[i]);
    double const length = tangent.getNorm();
    return length > 0.0 ? tangent / length : tangent;
}

} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the library's constructor
TubeMesh::TubeMesh(double radius, int slices, bool lowerCapFromLastRing, bool upperCapFromFirstRing)
    : Mesh(false, true), radius(std::max(std::fabs(radius), 0.0001)), numSlices(std::max(slices, 3)),
      lowerCapFromLastRing(lowerCapFromLastRing), upperCapFromFirstRing(upperCapFromFirstRing)
{
}

TubeMesh::TubeMesh(std::vector<Vector3<double>> const& curvePoints, std::vector<Quaternion<double>> const& frames,
                   double radius, int slices, bool lowerCapFromLastRing, bool upperCapFromFirstRing)
    : TubeMesh(radius, slices, lowerCapFromLastRing, upperCapFromFirstRing)
{
    this->radius = std::max(std::fabs(radius), 0.01);
    if (curvePoints.size() < 2 || frames.size() < 2)
        return;
    setWidth(numSlices + 1);
    height = static_cast<int>(std::min(curvePoints.size(), frames.size()));
    allocateMemory();
    resetBB();
    for (int i = 0; i < height; ++i)
        buildRing(i, curvePoints[i], tangentAt(curvePoints, i), frames[i]);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): centre, then tangent
void TubeMesh::buildRing(int ring, Vector3<double> const& centre, Vector3<double> const& tangent,
                         Quaternion<double> const& frame)
{
    Matrix3<double> const directors(frame);
    Vector3<double> const d = directors.getColumn(1);
    // A ring without a segment of its own around it stands normal to its frame's third director.
    Vector3<double> const t = tangent.getNorm() > 0.0 ? tangent : directors.getColumn(2);
    // b is d made perpendicular to the tangent, a = tangent x b completes the ring's plane.
    Vector3<double> const a = t.cross(d).getUnit();
    Vector3<double> const b = a.cross(t);
    // Only the constructors build rings: the circle is this class's own.
    TubeMesh::generate3DCircle(b, a, normals[ring].data());
    for (int k = 0; k < numSlices; ++k) {
        points[ring][k] = centre + normals[ring][k] * radius;
        updateBB(points[ring][k]);
    }
    points[ring][numSlices] = points[ring][0];
    normals[ring][numSlices] = normals[ring][0];
    updateBB(points[ring][numSlices]);
}

void TubeMesh::generate3DCircle(Vector3<double> u, Vector3<double> v, Vector3<double>* out)
{
    int const n = width - 1;
    double const step = 2.0 * M_PI / n;
    for (int k = 0; k < n; ++k)
        out[k] = u * std::cos(k * step) + v * std::sin(k * step);
}

int TubeMesh::getMaterialIndex(int i, int) const
{
    return i;
}

bool TubeMesh::isValid()
{
    return height >= 2 && width >= 4 && Mesh::isValid();
}

int TubeMesh::getPrimitiveCount()
{
    // Without two rings there is neither surface nor caps to count.
    if (!isValid())
        return 0;
    // Each cap is a fan through the ring's width - 1 distinct points.
    return Mesh::getPrimitiveCount() + 2 * (width - 3);
}

Vector3<double> TubeMesh::ringNormal(int ring)
{
    if (!isValid())
        return Vector3<double>();
    std::vector<Vector3<double>> const& p = points[ring];
    return (p[2] - p[0]).cross(p[1] - p[0]).getUnit();
}

Vector3<double> TubeMesh::getLowerCapNormal()
{
    return ringNormal(0);
}

Vector3<double> TubeMesh::getUpperCapNormal()
{
    return ringNormal(height - 1);
}

void TubeMesh::render(SoGLRenderAction* action, int materialOffset)
{
    Mesh::render(action, materialOffset);
    if (!isValid())
        return;
    SoState* state = action->getState();
    SoMaterialBundle bundle(action);
    bundle.sendFirst();
    bool const withNormal = !bundle.isColorOnly();
    bool const texture = SoGLTextureEnabledElement::get(state);
    bool const perVertex = hasPerVertexMaterials(state);
    int const lastRingMaterial = materialOffset + height - 1;
    int const lowerMaterial = perVertex && lowerCapFromLastRing ? lastRingMaterial : materialOffset;
    int const upperMaterial = perVertex && !upperCapFromFirstRing ? lastRingMaterial : materialOffset;
    renderCap(bundle, 0, lowerMaterial, getLowerCapNormal(), texture, withNormal, 0.0);
    renderCap(bundle, height - 1, upperMaterial, getUpperCapNormal(), texture, withNormal,
              static_cast<double>(height - 1) / height);
}

// One fan through the ring's distinct points in reverse order, so that the lower cap faces out of
// the tube's start.
void TubeMesh::renderCap(SoMaterialBundle& bundle, int ring, int materialIndex, Vector3<double> const& normal,
                         bool texture, bool withNormal, double t)
{
    bundle.send(materialIndex, FALSE);
    glBegin(GL_TRIANGLE_FAN);
    for (int k = width - 2; k >= 0; --k)
        addGLVertex(texture, static_cast<double>(k) / width, t, true, bundle, materialIndex, withNormal,
                    points[ring][k], normal);
    glEnd();
}

void TubeMesh::generate(SoMeshShape* shape, SoAction* action)
{
    if (!isValid())
        return;
    Mesh::generate(shape, action);
    generateCap(shape, action, 0, getLowerCapNormal());
    generateCap(shape, action, height - 1, getUpperCapNormal());
}

void TubeMesh::generateCap(SoMeshShape* shape, SoAction* action, int ring, Vector3<double> const& normal)
{
    SoPrimitiveVertex vertex;
    vertex.setNormal(toSbVec3f(normal));
    vertex.setMaterialIndex(ring);
    shape->beginShape(action, SoShape::TRIANGLE_FAN, nullptr);
    for (int k = width - 2; k >= 0; --k) {
        vertex.setPoint(toSbVec3f(points[ring][k]));
        shape->shapeVertex(&vertex);
    }
    shape->endShape();
}
