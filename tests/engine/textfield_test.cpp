// Text field editing: UTF-8 kept exactly as typed, caret and selection on character bounds.
#include <gtest/gtest.h>

#include "fixture.h"

using engine::TextField;
using Move = engine::TextField::Move;

namespace {

// U+2019 RIGHT SINGLE QUOTATION MARK and U+00E9, as UTF-8.
const std::string kApos = "\xE2\x80\x99";
// Two bytes, where kApos and kReplacement take three each. The caret positions expected below
// count bytes, so such a character moves the caret by its whole length.
const std::string kEacute = "\xC3\xA9";
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// One row of the table: what is typed first, the edit under test, and the state the field must be
// in afterwards.
struct EditCase {
    const char* name;
    std::string initial;
    // Gets the field with the caret at the end of `initial`, so rows that work from the start call
    // Move::Home first.
    std::function<void(TextField&)> edit;
    std::string text;
    // A byte offset, not a character count. In kEacute + kApos + "x" (6 bytes) two steps left go
    // 6, 5, 2. A position inside a character falls back to its start: setCaret(1) within kEacute
    // gives 0, so the "-" typed there lands in front.
    size_t caret;
    // Rows that leave this out still check something: that no selection is left after the edit.
    std::string selection = "";
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EditCase. Failures then show the row's name instead of a dump of its bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditTest, Edits) {
    const EditCase& c = GetParam();
    engine::TextFieldDef def;
    // Without this the field would ignore both the initial insert and the edit.
    def.editable = true;
    TextField field(def);
    // Typed rather than given in the definition, so the initial text takes the same path as the
    // edits and leaves the caret behind it.
    field.insert(c.initial);
    c.edit(field);
    EXPECT_EQ(field.text(), c.text);
    EXPECT_EQ(field.caret(), c.caret);
    EXPECT_EQ(std::string(field.selection()), c.selection);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Edits, EditTest, ::testing::Values(
    EditCase{"InsertAtEnd", "ab", [](TextField& f) { f.insert("c"); }, "abc", 3},
    EditCase{"InsertAfterLeft", "abc", [](TextField& f) { f.move(Move::Left); f.insert("X"); }, "abXc", 3},
    EditCase{"Backspace", "abc", [](TextField& f) { f.backspace(); }, "ab", 2},
    EditCase{"BackspaceAtHome", "abc", [](TextField& f) { f.move(Move::Home); f.backspace(); }, "abc", 0},
    EditCase{"DeleteAtHome", "abc", [](TextField& f) { f.move(Move::Home); f.deleteForward(); }, "bc", 0},
    EditCase{"DeleteAtEnd", "abc", [](TextField& f) { f.deleteForward(); }, "abc", 3},
    EditCase{"HomeThenEnd", "abc", [](TextField& f) { f.move(Move::Home); f.move(Move::End); f.insert("!"); }, "abc!", 4},
    EditCase{"SelectionIsReplaced", "abc",
             [](TextField& f) { f.move(Move::Home); f.move(Move::Right); f.move(Move::Right, true); f.insert("Z"); }, "aZc", 2},
    EditCase{"SelectionIsErased", "abcd",
             [](TextField& f) { f.move(Move::Left); f.move(Move::Home, true); f.backspace(); }, "d", 0},
    EditCase{"LeftCollapsesSelectionToItsStart", "abcd",
             [](TextField& f) { f.move(Move::Left, true); f.move(Move::Left, true); f.move(Move::Left); }, "abcd", 2},
    EditCase{"ApostropheKeptAsTyped", "", [](TextField& f) { f.insert("don" + kApos + "t"); }, "don" + kApos + "t", 7},
    EditCase{"LeftStepsOverWholeCharacters", kEacute + kApos + "x",
             [](TextField& f) { f.move(Move::Left); f.move(Move::Left); }, kEacute + kApos + "x", 2},
    EditCase{"BackspaceErasesWholeCharacter", kEacute + kApos + "x",
             [](TextField& f) { f.move(Move::Left); f.backspace(); }, kEacute + "x", 2},
    EditCase{"DeleteErasesWholeCharacter", kApos + "a", [](TextField& f) { f.move(Move::Home); f.deleteForward(); }, "a", 0},
    EditCase{"RightStepsOverWholeCharacters", "a" + kApos + "b",
             [](TextField& f) { f.move(Move::Home); f.move(Move::Right); f.move(Move::Right, true); }, "a" + kApos + "b", 4, kApos},
    EditCase{"SelectionEndsOnCharacterBounds", kEacute,
             [](TextField& f) { f.setCaret(1); f.insert("-"); }, "-" + kEacute, 1},
    EditCase{"OneLineOnly", "", [](TextField& f) { f.insert("a\nb\r"); }, "ab", 2},
    // Whatever a keyboard or clipboard hands over, the field holds valid UTF-8.
    EditCase{"Latin1ByteReplaced", "", [](TextField& f) { f.insert("caf\xE9!"); }, "caf" + kReplacement + "!", 7},
    EditCase{"TruncatedCharacterReplacedOnce", "", [](TextField& f) { f.insert("a\xE2\x80"); }, "a" + kReplacement, 4},
    EditCase{"EncodedSurrogateReplaced", "", [](TextField& f) { f.insert("\xED\xA0\x80"); },
             kReplacement + kReplacement + kReplacement, 9},
    EditCase{"OverlongReplaced", "", [](TextField& f) { f.insert("\xC0\xAF"); }, kReplacement + kReplacement, 6},
    EditCase{"BeyondUnicodeReplaced", "", [](TextField& f) { f.insert("\xF4\x90\x80\x80x"); },
             kReplacement + kReplacement + kReplacement + kReplacement + "x", 13},
    EditCase{"FourByteCharacterKept", "", [](TextField& f) { f.insert("\xF0\x9F\x98\x80"); }, "\xF0\x9F\x98\x80", 4}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(TextField, ReadOnlyFieldIgnoresEditing) {
    // `editable` keeps its default here; the test relies on that default being read-only.
    engine::TextFieldDef def;
    def.text = "answer";
    TextField field(def);
    field.insert("x");
    field.backspace();
    // With the caret at the end, deleteForward would have nothing to erase and the check would
    // pass even if the field accepted edits.
    field.move(Move::Home);
    field.deleteForward();
    EXPECT_EQ(field.text(), "answer");
    field.setText("shown " + kApos);  // the logic may still set it
    EXPECT_EQ(field.text(), "shown " + kApos);
    // 0xFF occurs nowhere in valid UTF-8. Text set by the logic is repaired just as typed text is,
    // into one U+FFFD.
    field.setText("\xFF");
    EXPECT_EQ(field.text(), kReplacement);
}

// Through the engine: a press focuses the editable field, typed text and editing keys reach it.
TEST(TextField, FocusedByAPressAndEditedByKeys) {
    fixture::Fixture f;
    f.symbol("root");
    engine::Symbol& input = f.symbol("Input");
    input.kind = engine::Symbol::Kind::TextField;
    input.textField.box = {0, 0, 200, 40};
    input.textField.editable = true;
    f.child("root", "input", "Input", 1, 0, {100, 100});
    f.start();
    // The child stands at (100, 100), so this press lands at (50, 20) within its 200 by 40 box.
    f.clickAt({150, 120});
    // An ASSERT, because the typing and keys below mean nothing unless the field has the focus.
    ASSERT_EQ(f.engine->focused(), f.at("input"));
    EXPECT_EQ(f.engine->cursor(), engine::Cursor::Text);
    f.engine->textInput("I" + kApos + "m");
    // The caret goes from byte 5 to 4, between the apostrophe and the "m", so Backspace then takes
    // out all three bytes of the apostrophe.
    f.engine->keyDown({engine::Key::Left});
    f.engine->keyDown({engine::Key::Backspace});
    EXPECT_EQ(f.at("input")->textField()->text(), "Im");
    // Backspace left the caret at 1, after the "I"; Home brings it to 0, so the next text goes in
    // front.
    f.engine->keyDown({engine::Key::Home});
    f.engine->textInput(kApos);
    EXPECT_EQ(f.at("input")->textField()->text(), kApos + "Im");
    // A press elsewhere takes the focus away; typing then changes nothing.
    f.clickAt({10, 10});
    f.engine->textInput("x");
    EXPECT_EQ(f.at("input")->textField()->text(), kApos + "Im");
}

}  // namespace

namespace {

// A key whose default a handler cancels does no editing in the focused field.
TEST(TextFieldKeys, CancelledKeyLeavesTheFieldAlone) {
    fixture::Fixture f;
    f.symbol("root");
    engine::Symbol& field = f.symbol("F");
    field.kind = engine::Symbol::Kind::TextField;
    field.textField.box = {0, 0, 100, 30};
    field.textField.editable = true;
    f.child("root", "field", "F");
    f.start();
    engine::Clip* clip = f.at("field");
    // Focus is given directly, so this test does not depend on hit testing.
    f.engine->focus(clip);
    f.engine->textInput("abc");
    // The handler sees the key before the field does, and cancels Backspace alone; other keys
    // still reach the field.
    f.engine->keyHandlers().add(&f, "guard", [](engine::KeyEvent& e) {
        if (e.key == engine::Key::Backspace) e.preventDefault();
    });
    // A cancelled key is reported as handled too, although the field did nothing with it.
    EXPECT_TRUE(f.engine->keyDown({engine::Key::Backspace}));
    EXPECT_EQ(clip->textField()->text(), "abc");
    EXPECT_TRUE(f.engine->keyDown({engine::Key::Left}));  // used by the field: no default follows
    f.engine->textInput("!");
    // Left moved the caret from 3 to 2, so the "!" falls between "b" and "c". Had Backspace erased
    // the "c", the result would be "a!b".
    EXPECT_EQ(clip->textField()->text(), "ab!c");
}

}  // namespace
