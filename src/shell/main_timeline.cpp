/*
 * Drives the root clip from static tables: the constructor registers an action for each frame a
 * wiring row names, and each action wires the rows of its frame. Clicks then run member handlers,
 * which move child clips, call the device services or pass on to the conversation transport. The
 * same tables yield the list of children the content must supply, so wiring and requirements
 * cannot drift apart. Little state is kept here: the toggles read their current setting from the
 * clips themselves.
 */
#include "shell/main_timeline.h"

#include <algorithm>
#include <string>

#include "conversation/narration_tracks.h"
#include "conversation/transport.h"
#include "conversation/conversation_text.h"
#include "engine/engine.h"
#include "grammar/grammar_tables.h"
#include "quiz/quiz_panel.h"
#include "recorder/recorder_panel.h"
#include "shell/lesson_title.h"
#include "shell/links.h"
#include "shell/rests_on_first_frame.h"
#include "shell/about_panel.h"
#include "vocabulary/vocabulary_pages.h"

namespace shell {

using Kind = engine::Symbol::Kind;

// A row's frame serves twice: needs() asks for the control from that frame on, and
// wireControlsOf() wires it there. The array size must match the number of rows, since a missing
// row would be filled with an empty name, frame 0 and a null handler.
const std::array<MainTimeline::Wiring, 17> MainTimeline::kClicks{{
    {"facebook", kSetUpFrame, Kind::Button, &MainTimeline::openSocialPage},
    {"about", kSetUpFrame, Kind::Button, &MainTimeline::openAbout},
    {"playb", kSetUpFrame, Kind::Button, &MainTimeline::play},
    {"stopb", kSetUpFrame, Kind::Button, &MainTimeline::stop},
    {"puseb", kSetUpFrame, Kind::Button, &MainTimeline::pause},
    {"nextb", kSetUpFrame, Kind::Button, &MainTimeline::next},
    {"prevb", kSetUpFrame, Kind::Button, &MainTimeline::previous},
    {"clock", kSetUpFrame, Kind::Clip, &MainTimeline::clock},
    {"pervl", kSetUpFrame, Kind::Button, &MainTimeline::lessonMovieBack},
    {"nextl", kSetUpFrame, Kind::Button, &MainTimeline::lessonMovieForward},
    {"exitb", kSetUpFrame, Kind::Clip, &MainTimeline::leave},
    {"color", kSetUpFrame, Kind::Button, &MainTimeline::toggleSwatches},
    {"s1a", 12, Kind::Button, &MainTimeline::toggleText},
    {"readalong", kSetUpFrame, Kind::Clip, &MainTimeline::toggleReadAlong},
    {"movieClip_5", 83, Kind::Clip, &MainTimeline::delayForward},
    {"movieClip_6", 83, Kind::Clip, &MainTimeline::delayBack},
    {"website", kLastFrame, Kind::Button, &MainTimeline::openWebsite},
}};

// The narration tracks come after `txtcon` (frame 2): line 1's action, run when `txtcon` is
// created, must not find them, so the launch is silent. The sections' clips stand from the
// frame that wires their buttons.
const std::array<MainTimeline::Part, 14> MainTimeline::kParts{{
    {"txtcon", kSetUpFrame, conversation::txtcon_3::kSymbol},
    {"persons", kSetUpFrame, kRestingSymbols[0]},
    {"timerr", kSetUpFrame, kRestingSymbols[1]},
    {"lessonmovie", kSetUpFrame, kRestingSymbols[2]},
    {"conver1", kSetUpFrame, kRestingSymbols[3]},
    {"lessontitel", kSetUpFrame, lessontitel_271::kSymbol},
    {"aboutt", kSetUpFrame, Symbol154_242::kSymbol},
    {grammar::kArea, kSections[0].wireFrame, grammar::kAreaSymbol},
    {"voc", kSetUpFrame, vocabulary::Symbol139_199::kSymbol},
    {"quizehome", kSections[1].wireFrame, quiz::Symbol148copy_245::kSymbol},
    {"Recordd", kSections[3].wireFrame, recorder::Symbol148_211::kSymbol},
    {"mysound", 2, conversation::mysound_229::kSymbol},
    {"mysound2", 2, conversation::mysound2_230::kSymbol},
    {"mysound3", 2, conversation::mysound3_231::kSymbol},
}};

// Merges the five tables into one list with a single entry per child name. The first row to name a
// child fixes its kind and symbol; later rows can only move its first frame earlier.
engine::ContentNeeds MainTimeline::needs() {
    std::vector<engine::ContentNeeds::Child> children;
    // A child that several rows name stands from the first frame any of them reaches it.
    auto stand = [&](std::string_view name, int from, Kind kind, std::string_view symbol) {
        for (auto& c : children)
            if (c.instance == name) {
                // The row for `movieClip_5` in kClicks gives 83, then kDelayControls gives 1, so
                // the entry ends at 1: set-up hides the clip long before its click is wired.
                c.from = std::min(c.from, from);
                return;
            }
        children.push_back({std::string(name), from, kLastFrame, kind, std::string(symbol), false, {}});
    };
    // The parts go first because they carry the symbols. Were `timerr` first entered from
    // kDelayControls, its symbol would be empty and the one kParts names would be dropped.
    for (const Part& p : kParts) stand(p.instance, p.from, Kind::Clip, p.symbol);
    for (const Section& s : kSections) stand(s.button, s.wireFrame, Kind::Clip, "");
    for (const Wiring& w : kClicks) stand(w.control, w.frame, w.kind, "");
    for (const Swatch& s : kSwatches) stand(s.name, kSetUpFrame, Kind::Clip, "");
    for (std::string_view name : kDelayControls) stand(name, kSetUpFrame, Kind::Clip, "");
    return {kSymbol, 0, {}, std::move(children), kLastFrame};
}

MainTimeline::MainTimeline(engine::Clip& clip) : Logic(clip) {
    // Rows that share a frame register the same action for it repeatedly; one run of
    // wireThisFrame() already covers all rows of the frame.
    for (const Section& s : kSections) action(s.wireFrame, &MainTimeline::wireThisFrame);
    for (const Wiring& w : kClicks) action(w.frame, &MainTimeline::wireThisFrame);
    // The first and the last frame do more, their frame's wiring among it.
    action(kSetUpFrame, &MainTimeline::setUp);
    // The loops above name this frame and frame 1 too, through `website` and `facebook` for
    // example. The two fuller actions therefore call wireControlsOf() themselves.
    action(kLastFrame, &MainTimeline::finishOpening);
}

// ---- frame actions ----------------------------------------------------------------------

void MainTimeline::setUp() {
    engine::DeviceServices& device = engine().services();
    device.setDisplayMode(engine::DisplayMode::FullScreenInteractive);
    engine().deactivateHandlers().add(this, "onDeactivate", [this] { onDeactivate(); });
    engine().activateHandlers().add(this, "onActivate", [this] { onActivate(); });
    device.setKeepAwake(true);
    device.setStageAlign(engine::StageAlign::TopLeft);
    device.setScaleMode(engine::ScaleMode::ExactFit);
    engine().keyHandlers().add(this, "onKey", [this](engine::KeyEvent& e) { onKey(e); });
    for (std::string_view name : kDelayControls) child(name).hide();
    // The grammar button is also a hover toggle: its content animates while the pointer comes
    // in and goes out.
    wireHoverToggle(child(kSections[0].button), engine::PointerKind::Leave);
    wireControlsOf(kSetUpFrame);
    // Swatches have no row in kClicks, so their clicks are wired here, while they are still
    // hidden. toggleSwatches() later changes only their visibility.
    for (const Swatch& swatch : kSwatches) {
        wireSwatch(swatch);
        child(swatch.name).hide();
    }
}

// One action serves all the frames between the first and the last: the current frame selects the
// rows, so frame 4 wires `quizee` and frame 12 wires `s1a`.
void MainTimeline::wireThisFrame() { wireControlsOf(clip().currentFrame()); }

void MainTimeline::finishOpening() {
    self().stop();
    wireControlsOf(kLastFrame);
}

// ---- wiring -----------------------------------------------------------------------------

void MainTimeline::wireControlsOf(int frame) {
    // Both tables are searched in full because a frame may have several rows in either; a frame
    // without rows wires nothing.
    for (const Section& section : kSections)
        if (section.wireFrame == frame) wireSection(section);
    for (const Wiring& w : kClicks)
        if (w.frame == frame) wire(w.control, w.onClick);
}

void MainTimeline::wire(std::string_view control, Handler onClick) {
    // The member pointer is captured by value, since the parameter is gone by the time a click
    // arrives.
    onPointer(child(control), engine::PointerKind::Click, "onClick", [this, onClick] { (this->*onClick)(); });
}

void MainTimeline::wireSection(const Section& section) {
    // The row is captured by reference, so it must come from kSections, which lives as long as the
    // program.
    onPointer(child(section.button), engine::PointerKind::Click, "openSection",
              [this, &section] { openSection(section); });
}

void MainTimeline::openSection(const Section& section) {
    engine::ClipRef clip = at(section.clip);
    // Only the vocabulary row holds 0, so `voc` plays on from its current frame; the other three
    // sections jump to frame 2 and play from there.
    if (section.openFrame == 0)
        clip.play();
    else
        clip.gotoAndPlay(section.openFrame);
    conversation::narrationHalt(engine());
    // Only the `record` row sets this flag, and the question comes after the section has been told
    // to open.
    if (section.asksMicrophone) askMicrophone();
}

// The answer is neither awaited nor needed: the recorder opens whatever it will be.
void MainTimeline::askMicrophone() {
    engine::DeviceServices& device = engine().services();
    // Nothing records that the question was put, so each opening of the recorder asks again until
    // the permission is granted.
    if (!device.microphonePermissionGranted()) device.requestMicrophonePermission();
}

// ---- life cycle and keys ----------------------------------------------------------------

// The background sounds are optional content: where the content places no `soundbackground`,
// both handlers find nothing and change nothing.
void MainTimeline::onDeactivate() {
    at("soundbackground/soundown").stop();
    at("soundbackground/soundup").stop();
}

// Starts both clips whatever they were doing before the deactivation, as no earlier state is
// remembered.
void MainTimeline::onActivate() {
    at("soundbackground/soundown").play();
    at("soundbackground/soundup").play();
}

// The back key would otherwise leave the application.
void MainTimeline::onKey(engine::KeyEvent& event) {
    // Other keys pass through with their default behaviour intact.
    if (event.key == engine::Key::Back) event.preventDefault();
}

// ---- main screen controls ---------------------------------------------------------------

void MainTimeline::openSocialPage() { engine().services().openUrl(kSocialUrl); }
void MainTimeline::openWebsite() { engine().services().openUrl(kWebsiteUrl); }
// Starting at frame 2 skips the panel's resting frame 1, and the panel runs on until it stands
// open on frame 17.
void MainTimeline::openAbout() { child("aboutt").gotoAndPlay(2); }

void MainTimeline::toggleText() {
    engine::ClipRef txtcon = child("txtcon");
    // The clip's own visibility is the state, so a change made elsewhere is respected by the next
    // click.
    txtcon.visible() ? txtcon.hide() : txtcon.show();
}

// The switch's frame 1 shows read along on, frame 2 off; it starts on, as the engine does.
void MainTimeline::toggleReadAlong() {
    engine::ClipRef button = child("readalong");
    // Read before the jump, because the jump changes it. From frame 1, `on` is true: the switch
    // goes to frame 2 and read along is set to false.
    const bool on = button.currentFrame() == 1;
    button.gotoAndStop(on ? 2 : 1);
    engine().setReadAlong(!on);
}

void MainTimeline::lessonMovieBack() { child("lessonmovie").prevFrame(); }
void MainTimeline::lessonMovieForward() { child("lessonmovie").nextFrame(); }
void MainTimeline::leave() { engine().services().leave(0); }

void MainTimeline::toggleSwatches() {
    // One swatch speaks for all three, which holds as long as they are shown and hidden together.
    // Set-up hides them, so the first click shows them.
    const bool show = !child("orangecolor").visible();
    for (const Swatch& s : kSwatches) show ? child(s.name).show() : child(s.name).hide();
}

// Each choice replaces the whole tint of `txtcon`; the tint stays across lines and lessons.
void MainTimeline::wireSwatch(const Swatch& swatch) {
    onPointer(child(swatch.name), engine::PointerKind::Click, "onClick",
              [this, &swatch] { child("txtcon").setTint(swatch.tint); });
}

// ---- transport --------------------------------------------------------------------------

void MainTimeline::play() { conversation::play(engine()); }
// The transport members exist because kClicks holds pointers to members without arguments, while
// the transport functions are free functions that take the engine.
void MainTimeline::stop() { conversation::stopAll(engine()); }
void MainTimeline::pause() { conversation::pause(engine()); }
void MainTimeline::next() { conversation::nextLine(engine()); }
void MainTimeline::previous() { conversation::previousLine(engine()); }
void MainTimeline::clock() { conversation::toggleDelaySetting(engine()); }
// Reached from `movieClip_5`, whose click is wired on frame 83; `movieClip_6` is wired on the same
// frame for the opposite step.
void MainTimeline::delayForward() { conversation::delaySettingForward(engine()); }
void MainTimeline::delayBack() { conversation::delaySettingBack(engine()); }

}  // namespace shell
