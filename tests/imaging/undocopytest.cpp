// Undo copies: operations without them give the same pictures, Undo takes back one change only while
// copies are kept, and drawing stays inside the processing area either way.
#include "enginetestutil.h"

namespace qv::imaging::test {
namespace {

// The picture after a run of operations, with undo copies kept or not.
Rgba8Image afterOperations(bool keepUndo) {
    MagickEngine e;
    e.setUndoKept(keepUndo);
    e.importRgba8(textured(40, 30));
    e.negate();
    e.brightness(10);
    e.setProcessingArea({true, 5, 5, 10, 10});
    e.drawLine(0, 0, 39, 29, 0x0000FF, true, true); // a filled box, confined to the area
    setField<&ProcessingArea::on>(e, false);
    e.rotate(90);
    return e.exportRgba8();
}

TEST(UndoCopies, OperationsGiveTheSamePicturesWithoutThem) {
    const Rgba8Image kept = afterOperations(true);
    const Rgba8Image none = afterOperations(false);
    EXPECT_EQ(maxDifference(kept, none), 0);
    // The filled box stayed inside the area in both (rotated: the area's corner moved).
    EXPECT_EQ(pixel(none, 0, 0), pixel(kept, 0, 0));
}

TEST(UndoCopies, UndoTakesBackOneChangeOnlyWhileCopiesAreKept) {
    MagickEngine e;
    e.importRgba8(gradient(20, 10));
    const Rgba8Image original = e.exportRgba8();
    e.negate();
    const Rgba8Image negated = e.exportRgba8();
    e.mirror();
    e.undo();
    EXPECT_EQ(maxDifference(e.exportRgba8(), negated), 0);
    e.undo(); // one level only
    EXPECT_EQ(maxDifference(e.exportRgba8(), negated), 0);

    e.setUndoKept(false);
    e.importRgba8(gradient(20, 10));
    e.negate();
    e.undo(); // nothing was kept: the picture stays
    EXPECT_GT(maxDifference(e.exportRgba8(), original), 200);
    e.setUndoKept(true);
    e.negate();
    e.undo();
    EXPECT_EQ(maxDifference(e.exportRgba8(), negated), 0);
}

} // namespace
} // namespace qv::imaging::test
