#pragma once

#include <orvista/OrvistaExport.h>

#include <mathora/Vector3.h>

#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSubNode.h>

// An arrow from one point to another: a cylinder shaft that starts at the first point and a cone head
// whose tip is the second point. Built once from its arguments; the children are
//   translation to the midpoint, rotation of +y onto the arrow,
//   [translation, cone] when there is a head, [translation, cylinder] when there is a shaft.
class ORVISTA_EXPORT SoArrow : public SoSeparator
{
    SO_NODE_HEADER(SoArrow);

public:
    // Registers the node type; once, after Coin is initialised.
    static void initClass();

    // The default: from (0, 0, 0) to (0, 1, 0), shaft radius 0.1, no head (a plain cylinder).
    SoArrow();
    // The head is as long as headLength but no longer than the arrow, and drawn only with a positive
    // head radius; the shaft fills the rest. Equal points give an arrow without shapes.
    SoArrow(mathora::Vector3<double> const& from, mathora::Vector3<double> const& to, double shaftRadius,
            double headRadius, double headLength);

protected:
    ~SoArrow() override;
};
