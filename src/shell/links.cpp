/*
 * Turns two build macros into linkable constants, each with its own default where the build
 * defines none.
 */
#include "shell/links.h"

#ifndef COURSE_WEBSITE_URL
#define COURSE_WEBSITE_URL "https://example.org/course"
#endif
#ifndef COURSE_SOCIAL_URL
#define COURSE_SOCIAL_URL "https://example.org/course-social"
#endif

namespace shell {

const char* const kWebsiteUrl = COURSE_WEBSITE_URL;
const char* const kSocialUrl = COURSE_SOCIAL_URL;

}  // namespace shell
