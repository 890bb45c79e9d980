#pragma once

#include "HelixMarker.h"
#include "SolutionSet.h"
#include "SolutionSetPicks.h"

#include <orvista/NodeRef.h>
#include <orvista/SoGeneralScene.h>

#include <Inventor/SbColor.h>
#include <Inventor/SbVec3f.h>

#include <mathora/Vector3.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <set>
#include <type_traits>
#include <vector>

class ColourMapper;
class SoColourLegend;
class SoViewMargin;
class SoAxes;
class SoMaterial;
class SoMaterialBinding;
class SoScale;
class SoSolutionSet;
class SoSwitch;

// The scene of a solution-set viewer: the solution-set surface coloured per vertex by one data
// field through the scene's colour mapper, a white sphere at uHat, three short axis lines at the
// origin of the space coordinates and one marker for every open helix viewer. Picks on the surface
// and the arrow and keypad keys go to the viewer window.
class SoSolutionSetScene : public SoGeneralScene
{
    SO_NODE_HEADER(SoSolutionSetScene);

public:
    // Registers the node type; once, after SoGeneralScene::initClass().
    static void initClass();

    // Without a solution set the scene stays empty and the operations below do nothing. The
    // mapper (null: the scene's own) and the receiver of picks (may be null) are borrowed.
    explicit SoSolutionSetScene(SolutionSet* solutionSet = nullptr, ColourMapper* colourMapper = nullptr,
                                SolutionSetPicks* picks = nullptr);

    // Arrow and keypad keys become marker moves for the receiver of picks (consumed even without one);
    // every other event goes to the general scene.
    bool processSoEvent(SoEvent const* event) override;
    // A pick on the surface hands the data index of the node nearest the picked point to the
    // receiver of picks; markers let picks through. Always false.
    bool processPickEvent(SoPickedPoint const* pickedPoint) override;
    // Recomputes the surface, recolours it, rebuilds uHat sphere and markers and redraws.
    void update() override;
    virtual int getMaterialDataField();
    // Colours the surface by field (-1 or any other invalid value: the stored field) with the
    // scene's colour mapper.
    virtual void updateMaterial(SolutionSet::DataField field);
    // Recolours only the nodes whose value of the colouring field changed since the surface was
    // last coloured, as a running computation fills critical lengths node by node; the colours
    // end as updateMaterial would set them, provided the colour mapper has not changed since (its
    // changes go through updateMaterial). Colours everything when the field or the number of
    // nodes changed. Returns the number of nodes recoloured; with none the viewer is not redrawn.
    int updateChangedMaterial();
    // Surface transparency in percent; values outside 0 ... 100 are ignored.
    virtual void setTransparency(int percent);
    // A draft of the surface (see Mesh::setDraft) or the full surface; redraws when that changes.
    // A surface within the mesh's draft vertex limit looks the same either way.
    void setDraft(bool draft);

    // The surface shape (null in an empty scene).
    SoSolutionSet* getSolutionSet() const;
    // The main window's set of helix viewers (borrowed; null: none); rebuilds the markers.
    template <class Viewer>
    void setHelixVievers(std::set<Viewer*> const* viewers)
    {
        static_assert(std::is_base_of<HelixMarker, Viewer>::value, "helix viewers are marked as HelixMarker");
        setMarkedViewers([viewers] { return std::vector<HelixMarker const*>(viewers->begin(), viewers->end()); });
    }
    void setHelixVievers(std::nullptr_t);
    // Tells the viewer that the surface changed.
    void updateSolutionSet();

    // Radius of the markers and of the uHat sphere (its absolute value).
    void setMarkerRadius(double r);
    double getMarkerRadius() const;
    // Radius of the origin's axis lines; always >= 0. Takes effect at the next updateAdditionals().
    void setLineRadius(double r);
    double getLineRadius() const;
    // With relative sizes the two radii are lengths on a surface whose bounding box has the
    // diagonal SIZE_REFERENCE_DIAGONAL: the drawn radii are the settings times the surface's own
    // diagonal over that, so markers and lines look alike at any scale of the surface. Without
    // (a new scene), they are scene lengths. The drawn sizes follow the surface at the next
    // updateAdditionals().
    static constexpr double SIZE_REFERENCE_DIAGONAL = 10.0;
    void setRelativeSizes(bool relative);
    bool areSizesRelative() const;

    void setMarkersVisible(bool visible);
    bool areMarkersVisible() const;
    void setUHatVisible(bool visible);
    bool isUHatVisible() const;
    void setCentreVisible(bool visible);
    bool isCentreVisible() const;
    // The colour legend over the view, which follows every recolouring; shown by default.
    void setLegendVisible(bool visible);
    bool isLegendVisible() const;
    // Null in an empty scene.
    SoColourLegend* getLegend() const;
    // The maximal length of the critical-length computation (NaN: unknown): a colour range of
    // critical lengths that ends there is labelled ">=" at its high end.
    void setMaximalLength(double length);
    // Every point size and line width of the legend and the axes times scale.
    void setPointScale(float scale);
    // Axes with numbered ticks along the surface's bounding box, in the data fields and scales of
    // the space coordinates; hidden in a new scene. Rebuilt by updateAdditionals().
    void setAxesVisible(bool visible);
    bool areAxesVisible() const;
    void setAxesColour(SbColor const& colour);
    // Shows all children of the switch or none; null is ignored.
    static void setVisible(SoSwitch* group, bool visible);
    // Whether the switch shows all its children.
    static bool isVisible(SoSwitch* group);

    // Rebuilds the uHat sphere and the origin's axis lines in the centre group.
    void updateAdditionals();
    // Rebuilds one marker per helix viewer at the point it shows, larger for selected viewers.
    void updateMarkers();
    // A separator with a translation to position, a material of the colour, the shared scale and a
    // unit sphere; returned unreferenced.
    SoSeparator* createSphere(mathora::Vector3<double> const& position, mathora::Vector3<double> const& colour,
                              SoScale* scale);

protected:
    ~SoSolutionSetScene() override;

    SolutionSetPicks* picks;
    // The helix viewers to mark; empty function: none.
    std::function<std::vector<HelixMarker const*>()> helixViewers;
    // The surface, its material and the marker scale are held by the scene; the switches and the
    // binding only by the scene graph.
    SoSwitch* solutionSetSwitch;
    NodeRef<SoSolutionSet> solutionSet;
    SolutionSet::DataField materialDataField;
    NodeRef<SoMaterial> material;
    SoMaterialBinding* materialBinding;
    SoSwitch* centreSwitch;
    SoSwitch* uHatSwitch;
    SoSwitch* markersSwitch;
    NodeRef<SoScale> markerScale;
    double lineRadius;
    double markerRadius;
    bool relativeSizes;
    SoSwitch* axesSwitch;
    NodeRef<SoAxes> axes;
    SoSwitch* legendSwitch;
    SoColourLegend* legend;
    // Keeps the legend's band at the right edge free of the surface.
    SoViewMargin* margin;
    double maximalLength = NAN;
    // The field values the surface's colours were mapped from, in data-index order, and their field.
    std::vector<double> colouredValues;
    SolutionSet::DataField colouredField;

private:
    void buildScene(SolutionSet* set);
    // The first node at or after from whose value differs from the one it was coloured by; count if none.
    int firstChangedNode(SolutionSet const& set, double const* values, int from, int count) const;
    void setMarkedViewers(std::function<std::vector<HelixMarker const*>()> viewers);
    SoSeparator* createMarker(HelixMarker const& helixViewer, SoScale* selectedScale);
    SoSeparator* createOriginAxes() const;
    void updateAxes();
    // The band of the legend when shown, none when hidden.
    void updateMargin();
    // Scene length of a size setting of 1: the surface's diagonal over the reference with relative
    // sizes, else 1.
    double sizeUnit() const;
    // Sets the shared marker scale to the drawn marker radius.
    void applyMarkerRadius();
    // The data index of the mesh node nearest point (object coordinates), searched around corner.
    int nearestNode(int corner, SbVec3f const& point) const;
};
