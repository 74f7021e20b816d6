// Forwards the module's requests to the page (web/page.js sets Module.coursePage before the
// module starts). Strings and arrays are turned into JavaScript values here.
mergeInto(LibraryManager.library, {
  course_page_full_screen: function (on) { Module.coursePage.fullScreen(!!on); },
  course_page_keep_awake: function (on) { Module.coursePage.keepAwake(!!on); },
  course_page_open_url: function (url) { Module.coursePage.openUrl(UTF8ToString(url)); },
  course_page_leave: function (code) { Module.coursePage.leave(code); },
  course_page_microphone_permission: function () { return Module.coursePage.microphonePermission() ? 1 : 0; },
  course_page_request_microphone: function () { Module.coursePage.requestMicrophone(); },
  course_page_sound_ready: function () { return Module.coursePage.sound.ready() ? 1 : 0; },
  course_page_sound_queue: function (samples, frames) { Module.coursePage.sound.queue(HEAPF32, samples >> 2, frames); },
  course_page_sound_taken: function () { return Module.coursePage.sound.taken(); },
  course_page_sound_latency: function () { return Module.coursePage.sound.latencyFrames(); },
  course_page_microphone_available: function () { return Module.coursePage.microphone.available() ? 1 : 0; },
  course_page_microphone_open: function () { Module.coursePage.microphone.open(); },
  course_page_microphone_close: function () { Module.coursePage.microphone.close(); },
  course_page_microphone_take: function (samples, max) {
    return Module.coursePage.microphone.take(HEAPF32.subarray(samples >> 2, (samples >> 2) + max));
  },
  course_page_text_entry: function (on, x, y, w, h) { Module.coursePage.textEntry(!!on, x, y, w, h); },
  course_page_cursor: function (kind) { Module.coursePage.cursor(kind); },
  course_page_need: function (file) { Module.coursePage.need(UTF8ToString(file)); },
  course_page_waiting: function (on) { Module.coursePage.waiting(!!on); },
  course_page_now: function () { return performance.now(); },
});
