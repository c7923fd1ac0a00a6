// The system-user helper: reads that start from the authenticated user (the
// node "me") or from a business rather than from the configured ad account.
#pragma once

#include <string>
#include <vector>

#include "trellan_business/objects.h"
#include "trellan_business/session.h"

namespace zelto::api {

// The fields requested for ad accounts and for pages.
extern const std::vector<std::string> AD_ACCOUNT_FIELDS;
extern const std::vector<std::string> PAGE_FIELDS;

// Prints nothing and catches nothing: a refused request raises
// TrellanRequestError out of the call, and no partial list is returned.
class SystemUser {
public:
    // Binds to the run's one session (get_api()) and to the user "me".
    SystemUser();

    // Every ad account the user reaches, in the order the platform yields
    // them; `limit` is only the page size of the read.
    std::vector<trellan_business::Json> list_ad_accounts(long long limit = 25) const;

    // The business's owned pages, then its client pages, once per page id: a
    // page met again keeps its first place and takes the later record. Both
    // reads run to their end first; then a page without an id ends the call
    // with std::runtime_error.
    std::vector<trellan_business::Json> list_pages(const std::string& business_id,
                                                   long long limit = 25) const;

private:
    trellan_business::Session* _api;
    trellan_business::User _user;
};

}  // namespace zelto::api
