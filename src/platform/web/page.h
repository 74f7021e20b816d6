// What the module asks of the page (web/page.js), one function per request. The page keeps
// every browser object (the canvas, the audio context, the microphone stream, the hidden
// input element); the module only calls these and is called back through main.cpp's exports.
#pragma once

extern "C" {

// Device services.
void course_page_full_screen(int on);
void course_page_keep_awake(int on);
void course_page_open_url(const char* url);
void course_page_leave(int code);
int course_page_microphone_permission();  // 1 granted, 0 not (yet)
void course_page_request_microphone();

// Sound out: stereo frames at 44.1 kHz, played back to back from the first one queued.
int course_page_sound_ready();
void course_page_sound_queue(const float* interleaved, int frames);
// Frames the output has taken from the queue so far (played, or on their way to the speaker).
double course_page_sound_taken();
// Frames between the output taking a frame and the listener hearing it.
double course_page_sound_latency();

// Microphone in: mono samples at 44.1 kHz. Available: the page can ask for a capture stream
// at all (a secure page with media devices and a sound context).
int course_page_microphone_available();
void course_page_microphone_open();
void course_page_microphone_close();
int course_page_microphone_take(float* samples, int max);

// Text entry and the pointer's look. The field's rectangle is given as fractions of the stage.
void course_page_text_entry(int on, float x, float y, float w, float h);
void course_page_cursor(int kind);

// Files of the bundle still on their way: one the course needs now (fetched next), and whether
// the course waits for one (the page shows that it is loading).
void course_page_need(const char* file);
void course_page_waiting(int on);

// The clock when there is no sound: milliseconds since the page started.
double course_page_now();
}
