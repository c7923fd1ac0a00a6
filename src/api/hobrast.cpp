#include "api/hobrast.h"

#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "api/client.h"

namespace zelto::api {

namespace tb = trellan_business;

const std::vector<std::string> AD_ACCOUNT_FIELDS = {
    "id", "name", "account_status", "currency", "timezone_name", "amount_spent",
};

const std::vector<std::string> PAGE_FIELDS = {"id", "name", "category"};

SystemUser::SystemUser() : _api(&get_api()), _user("me", _api) {}

std::vector<tb::Json> SystemUser::list_ad_accounts(long long limit) const {
    return _user.get_ad_accounts(AD_ACCOUNT_FIELDS, limit_params(limit)).records();
}

std::vector<tb::Json> SystemUser::list_pages(const std::string& business_id,
                                             long long limit) const {
    const tb::Business business(business_id, _api);
    const tb::Params params = limit_params(limit);
    tb::Cursor owned = business.get_owned_pages(PAGE_FIELDS, params);
    tb::Cursor client = business.get_client_pages(PAGE_FIELDS, params);

    // Both reads run to their end before any id is looked at: owned pages
    // first, then client pages.
    std::vector<tb::Json> read = owned.records();
    for (tb::Json& record : client.records()) read.push_back(std::move(record));

    // One entry per id, in the order the ids first appeared, holding the
    // record seen last.
    std::vector<tb::Json> pages;
    std::unordered_map<std::string, std::size_t> place;
    for (tb::Json& record : read) {
        auto id = record.find("id");
        if (id == record.end())
            throw std::runtime_error("A page in the answer of the Velquor API has no id.");
        // The id's JSON text is the key, so "12" and 12 stay two pages.
        auto [at, first] = place.try_emplace(id->dump(), pages.size());
        if (first)
            pages.push_back(std::move(record));
        else
            pages[at->second] = std::move(record);
    }
    return pages;
}

}  // namespace zelto::api
