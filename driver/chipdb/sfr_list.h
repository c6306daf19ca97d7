// The register view's groups, read from the option file's Status element.
#pragma once
#include <string>
#include <vector>

struct SFR_ITEM {
    std::string name;
    int nMask = 0;  // attribute "Mask"
    int nIndex = 0; // attribute "Index"
    int nValue = 0; // kept by the register view
    void Clear() { *this = SFR_ITEM(); }
};

struct SFR_GROUP {
    std::string name;
    int nAddr = 0;  // attribute "Addr"
    int nValue = 0; // kept by the register view
    std::vector<SFR_ITEM> items;
    void Clear() { *this = SFR_GROUP(); }
};
