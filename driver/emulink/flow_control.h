// CFlowControl: the named download flow steps of a chip (from the chip database, or the chip's
// own option file), applied by name at fixed points of the flash controller's work, and written
// back into a chip's XML file by the settings dialog.
#pragma once
#include <string>
#include <vector>

#include "chipdb/flow_steps.h"

struct DRIVER_RECORDS;

class CFlowControl {
  public:
    void Bind(DRIVER_RECORDS *records) { records_ = records; }
    // The default steps and alignment length of the chip database (read with the driver folder),
    // the chip's steps from its option file (or the defaults), and the edit copy.
    void LoadFromChipXml();
    // Applies the chip step of that name (its USB form first when the USB board is connected).
    void ApplyStep(const std::string &name);
    // Writes the edit copy into a chip's XML file: each step line of its DownloadFlash block is
    // rewritten with the step its Name value names, or a block is inserted before "</ChipInfo>".
    // False when the file does not load as XML or nothing was written; the file is replaced only
    // when complete, and when it cannot be (a full disk) `*failure` (when given) says why.
    bool SaveToChipXml(const std::string &file, std::string *failure = nullptr);
    // The first chip step whose name occurs anywhere inside the text, -1 when none.
    int FindItem(const std::string &text) const;
    // One step as a line of the DownloadFlash block.
    std::string FormatItem(const FLOW_ITEM &item) const;

    std::vector<FLOW_ITEM> defaults; // the chip database's steps
    std::vector<FLOW_ITEM> steps;    // the chip's steps, which ApplyStep uses
    std::vector<FLOW_ITEM> edit;     // the copy the dialogs edit and SaveToChipXml writes
    int alignmentLength = 0;

  private:
    const FLOW_ITEM *Find(const std::string &name) const;

    DRIVER_RECORDS *records_ = nullptr;
};
