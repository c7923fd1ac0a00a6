/*
 * Reports whether an access token is configured and shows it only in shortened form. The status
 * command takes the checked token from the API client without creating a session, then either
 * exits with status 3 or prints the masked text. Masking counts code points rather than bytes, so
 * a cut never splits a UTF-8 character.
 */
#include "commands/auth.h"

#include "api/client.h"
#include "config.h"

namespace zelto::commands {

namespace {

// Byte offsets of the code points of UTF-8 text.
std::vector<std::size_t> code_point_starts(const std::string& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes have the form 10xxxxxx and are skipped: of the bytes C3 A9 only C3 is
        // recorded.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    return starts;
}

void status(const Context&, const facility::NoValues&) {
    // The token is checked as every command that sends it checks it.
    const std::optional<std::string> token = api::access_token();
    if (!token) {
        facility::echo(api::NOT_AUTHENTICATED, facility::Stream::Err);
        throw Exit{3};
    }
    facility::echo("Authenticated (token: " + mask_token(*token) + ")");
}

}  // namespace

std::string mask_token(const std::string& token) {
    auto starts = code_point_starts(token);
    // Eight leading and four trailing characters are shown, so a token of twelve or fewer would
    // appear in full. The test also keeps both indexes below in range. "abcdefghijklmnop" becomes
    // "abcdefgh...mnop".
    if (starts.size() <= 12) return "****";
    return token.substr(0, starts[8]) + "..." + token.substr(starts[starts.size() - 4]);
}

std::shared_ptr<facility::Command> auth_group() {
    auto group = facility::group("auth",
                                 "Manage authentication with Zelto.\n"
                                 "\n"
                                 "\b\n"
                                 "Examples:\n"
                                 "    zelto auth status           Check current auth status");
    group->add(facility::command<facility::NoValues>("status",
                                                     "Check current authentication status.\n"
                                                     "\n"
                                                     "\b\n"
                                                     "Example:\n"
                                                     "    zelto auth status",
                                                     status));
    return group;
}

}  // namespace zelto::commands
