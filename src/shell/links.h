// The maker's two web addresses, settings of the build (COURSE_WEBSITE_URL and
// COURSE_SOCIAL_URL); the push buttons `website` and `facebook` open them.
#pragma once

namespace shell {

extern const char* const kWebsiteUrl;
extern const char* const kSocialUrl;

}  // namespace shell
