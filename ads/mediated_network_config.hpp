#pragma once
// MediatedNetworkConfig: builds the list of ad networks the mediation is started with: 17
// entries in a fixed order, each preset or generic, with its account keys in the order each
// adapter expects them (rows 2 and 16 carry no table). The key names are the adapters' own and
// are sent exactly so; the values and adapter class names come from NetworkAccounts. A value
// that does not have the form its network expects is reported, and still passed on.
#include "ads/mediated_network.hpp"

#include <vector>

class MediatedNetworkConfig {
public:
    // A new list every call.
    static std::vector<MediatedNetwork> GetMediatedNetworks();
};
