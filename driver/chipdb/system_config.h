// The option file's SystemConfig element: named groups of configuration bits and pinned bits that
// the driver forces before the bytes reach the chip.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SYSCFG_NODE {
    std::string strName;
    std::string strDescription;
    int nLocation = 0; // configuration-byte index
    int nStartBit = 0;
    int nLength = 0;
    uint8_t byEnable = 0;
    uint8_t byEnableValue = 0; // the node's bit mask
    uint8_t byDisableValue = 0;
    uint8_t byDisableValue2 = 0;
    uint8_t bIce2 = 0;
    uint8_t byIce2Cfg[8] = {}; // second set of default configuration bytes
    int line = 0;              // source line of the Node element
};

struct FORCE_BIT {
    int nByte = 0;
    int nBit = 0;
    int nValue = 0;
    int nOffFunction = 0;
    int nVisible = 0;
    std::string strName;
    int line = 0;
};

struct SYSCFG_INFO {
    int nWDTForceDisable = 0;
    int nNewIC = 0;
    int nShowFRCFForTest = 0;
    int nFinalWriteOneByte = 0;
    int nShowATKDisable = 0;
    int nIsChangeCheckSum = 0;
    int nIsChangeFlash = 0;
    int nICEMode4WireForceDisable = 0;
    int nICEMode5WireForceDisable = 0;
    int nBOOTVAutoEnableOnChipCRC16 = 0;
    int nDisableOverwriteFIRC = 0;
    int nForceleOverwriteFIRC = 0;
    int nSkipLVRWarning = 0;
    int nNoUseWDT = 0;
    int nPREADForceDisableShow = 0;
    int nPREADForceEnable = 0;
    int nFRCPSCForceDisableShow = 0;
    int nFRCPSCForceDiv1 = 0;
    std::vector<SYSCFG_NODE> nodes;
    std::vector<FORCE_BIT> forceBits;

    // The first node of that exact name, copied out; false (out unchanged) when there is none.
    bool FindNode(const std::string &name, SYSCFG_NODE &out) const;
};
