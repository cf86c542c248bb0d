// The engine's settings structs: a write with a value out of range is refused whole and keeps every
// previous value; the values the engine accepts are brought into range.
#include "imaging/magickengine.h"

#include <gtest/gtest.h>

#include <functional>

namespace qv::imaging {
namespace {

// Every struct a script can write, to compare before and after a refused write.
struct AllSettings {
    LoadOptions load;
    SaveOptions save;
    ProcessingArea area;
    DrawAttributes draw;
    TextFont font;

    // The members are values, not references, so the snapshot stays as it was when the engine is
    // written to later.
    explicit AllSettings(const ImagingEngine& e)
        : load(e.loadOptions()), save(e.saveOptions()), area(e.processingArea()), draw(e.drawAttributes()),
          font(e.font()) {}
    // Compares the members one after another, so a refused write that touches a struct not held
    // here would go unnoticed: a new settings struct needs a member and a line in the constructor.
    bool operator==(const AllSettings&) const = default;
};

TEST(Settings, AWriteOutOfRangeIsRefusedAndKeepsEverySetting) {
    struct Case {
        const char* what;
        std::function<void(MagickEngine&)> write;
    };
    const Case cases[] = {
        {"save type 99", [](MagickEngine& e) { setField<&SaveOptions::fileType>(e, 99); }},
        {"predictor 8", [](MagickEngine& e) { setField<&SaveOptions::ljpPrediction>(e, 8); }},
        {"TIFF compression -1", [](MagickEngine& e) { setField<&SaveOptions::tifCompression>(e, -1); }},
        {"draw mode 17", [](MagickEngine& e) { setField<&DrawAttributes::mode>(e, 17); }},
        {"line style 7", [](MagickEngine& e) { setField<&DrawAttributes::style>(e, 7); }},
        {"line width 0", [](MagickEngine& e) { setField<&DrawAttributes::width>(e, 0); }},
        {"fill style 8", [](MagickEngine& e) { setField<&DrawAttributes::fillStyle>(e, 8); }},
        {"font size 2001",
         [](MagickEngine& e) {
             // Only the size is out of range. The name and three of the four flags differ from the
             // font set before, so a setter that stored them before checking the size would fail
             // the comparison.
             e.setFont({"Verdana", 2001, true, true, true, true});
         }},
        {"area of negative width",
         [](MagickEngine& e) {
             e.setProcessingArea({true, 1, 1, -4, 5});
         }},
    };
    for (const Case& c : cases) {
        // A new engine for each case, so that nothing one write leaves behind can affect the next.
        MagickEngine e;
        e.setLoadOptions({2, "secret"});
        setField<&SaveOptions::jpgLumFactor>(e, 55);
        setField<&SaveOptions::fileName>(e, "/tmp/out.png");
        e.setProcessingArea({false, 3, 4, 5, 6});
        e.setDrawAttributes({7, 2, 3, 4, 0x123456});
        e.setFont({"Times New Roman", 20, false, true, false, false});
        // Taken after the setup, which stays outside the try block: an error from the setup calls
        // must not pass for the expected refusal.
        const AllSettings before(e);
        try {
            c.write(e);
            // Reached only when the write did not throw. The failure does not end the test, so the
            // comparison below still runs.
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const ImagingError& error) {
            EXPECT_EQ(error.vbNumber(), 5) << c.what;
        }
        EXPECT_TRUE(AllSettings(e) == before) << c.what;
    }
}

// Field cannot be deduced from the argument, so callers name it. Each call has its own engine, and
// the result is read back from that engine, not taken from the argument.
template <auto Field> FieldType<Field> afterWriting(FieldType<Field> value) {
    MagickEngine e;
    setField<Field>(e, value);
    return field<Field>(e);
}

TEST(Settings, AcceptedValuesAreBroughtIntoRange) {
    EXPECT_EQ(afterWriting<&SaveOptions::jpgLumFactor>(0), 1);
    EXPECT_EQ(afterWriting<&SaveOptions::jpgChromFactor>(250), 100);
    EXPECT_EQ(afterWriting<&SaveOptions::jpgSubSampling>(-3), 0);
    EXPECT_EQ(afterWriting<&SaveOptions::jpgSubSampling>(7), 2);
    EXPECT_EQ(afterWriting<&SaveOptions::gifType>(5), 1);
    EXPECT_EQ(afterWriting<&SaveOptions::pbmType>(3), 1);
    // Not a move to the nearest bound of 0 and 1: -1 becomes 1, whereas jpgSubSampling takes -3 to
    // 0.
    EXPECT_EQ(afterWriting<&SaveOptions::ppmType>(-1), 1);
    EXPECT_EQ(afterWriting<&LoadOptions::page>(-2), 0);
    // The top byte is dropped and the three colour bytes stay: 0x7F00FF00 becomes 0x00FF00.
    EXPECT_EQ(afterWriting<&DrawAttributes::fillColor>(0x7F00FF00), 0x00FF00);
    MagickEngine e;
    // The literal is too big for a signed 32-bit integer, hence the cast. The engine gets a
    // negative number with the same bits and keeps the low three bytes, 0x0000FF.
    e.setBackColor(int32_t(0xFF0000FF));
    EXPECT_EQ(e.backColor(), 0xFF);
}

} // namespace
} // namespace qv::imaging
