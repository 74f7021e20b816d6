#include "shell/main_timeline.h"

#include <string>

#include "conversation/transport.h"
#include "engine/engine.h"
#include "shell/links.h"

namespace shell {

const std::array<MainTimeline::Wiring, 11> MainTimeline::kFrameOneClicks{{
    {"facebook", &MainTimeline::openSocialPage},
    {"about", &MainTimeline::openAbout},
    {"playb", &MainTimeline::play},
    {"stopb", &MainTimeline::stop},
    {"puseb", &MainTimeline::pause},
    {"nextb", &MainTimeline::next},
    {"prevb", &MainTimeline::previous},
    {"clock", &MainTimeline::clock},
    {"pervl", &MainTimeline::lessonMovieBack},
    {"nextl", &MainTimeline::lessonMovieForward},
    {"exitb", &MainTimeline::leave},
}};

MainTimeline::MainTimeline(engine::Clip& clip) : Logic(clip) {
    action(1, &MainTimeline::setUp);
    action(4, &MainTimeline::wireQuiz);
    action(12, &MainTimeline::wireTextToggle);
    action(37, &MainTimeline::wireVocabulary);
    action(43, &MainTimeline::wireRecord);
    action(83, &MainTimeline::wireDelayArrows);
    action(203, &MainTimeline::finishOpening);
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
    for (std::string_view name : {"movieClip_5", "movieClip_6", "timerr"}) child(name).hide();
    wireGrammarButton();
    for (const Wiring& w : kFrameOneClicks) wire(w.control, w.onClick);
    for (const Swatch& swatch : kSwatches) wireSwatch(swatch);
    for (std::string_view name : {"orangecolor", "witecolor", "bluecolor"}) child(name).hide();
    wire("color", &MainTimeline::toggleSwatches);
}

void MainTimeline::wireQuiz() { wireSection(kSections[1]); }
void MainTimeline::wireTextToggle() { wire("s1a", &MainTimeline::toggleText); }
void MainTimeline::wireVocabulary() { wireSection(kSections[2]); }
void MainTimeline::wireRecord() { wireSection(kSections[3]); }

void MainTimeline::wireDelayArrows() {
    wire("movieClip_5", &MainTimeline::delayForward);
    wire("movieClip_6", &MainTimeline::delayBack);
}

void MainTimeline::finishOpening() {
    self().stop();
    wire("website", &MainTimeline::openWebsite);
}

// ---- wiring -----------------------------------------------------------------------------

void MainTimeline::wire(std::string_view control, Handler onClick) {
    onPointer(child(control), engine::PointerKind::Click, "onClick", [this, onClick] { (this->*onClick)(); });
}

void MainTimeline::wireSection(const Section& section) {
    onPointer(child(section.button), engine::PointerKind::Click, "openSection",
              [this, &section] { openSection(section); });
}

// `a1` is also a hover toggle: its content animates while the pointer comes in and goes out.
void MainTimeline::wireGrammarButton() {
    engine::ClipRef a1 = child("a1");
    wireHoverToggle(a1, engine::PointerKind::Leave);
    wireSection(kSections[0]);
}

void MainTimeline::openSection(const Section& section) {
    engine::ClipRef clip = at(section.clip);
    if (section.openFrame == 0)
        clip.play();
    else
        clip.gotoAndPlay(section.openFrame);
    conversation::narrationHalt(engine());
    if (section.asksMicrophone) askMicrophone();
}

// The answer is neither awaited nor needed: the recorder opens whatever it will be.
void MainTimeline::askMicrophone() {
    engine::DeviceServices& device = engine().services();
    if (!device.microphonePermissionGranted()) device.requestMicrophonePermission();
}

// ---- life cycle and keys ----------------------------------------------------------------

// The background sounds are optional content: where the content places no `soundbackground`,
// both handlers find nothing and change nothing.
void MainTimeline::onDeactivate() {
    at("soundbackground/soundown").stop();
    at("soundbackground/soundup").stop();
}

void MainTimeline::onActivate() {
    at("soundbackground/soundown").play();
    at("soundbackground/soundup").play();
}

// The back key would otherwise leave the application.
void MainTimeline::onKey(engine::KeyEvent& event) {
    if (event.key == engine::Key::Back) event.preventDefault();
}

// ---- main screen controls ---------------------------------------------------------------

void MainTimeline::openSocialPage() { engine().services().openUrl(kSocialUrl); }
void MainTimeline::openWebsite() { engine().services().openUrl(kWebsiteUrl); }
void MainTimeline::openAbout() { child("aboutt").gotoAndPlay(2); }

void MainTimeline::toggleText() {
    engine::ClipRef txtcon = child("txtcon");
    txtcon.visible() ? txtcon.hide() : txtcon.show();
}

void MainTimeline::lessonMovieBack() { child("lessonmovie").prevFrame(); }
void MainTimeline::lessonMovieForward() { child("lessonmovie").nextFrame(); }
void MainTimeline::leave() { engine().services().leave(0); }

void MainTimeline::toggleSwatches() {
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
void MainTimeline::stop() { conversation::stopAll(engine()); }
void MainTimeline::pause() { conversation::pause(engine()); }
void MainTimeline::next() { conversation::nextLine(engine()); }
void MainTimeline::previous() { conversation::previousLine(engine()); }
void MainTimeline::clock() { conversation::toggleDelaySetting(engine()); }
void MainTimeline::delayForward() { conversation::delaySettingForward(engine()); }
void MainTimeline::delayBack() { conversation::delaySettingBack(engine()); }

}  // namespace shell
