// A small chip database for the tests: one family with an FTK type of eight pins and an STK type
// of six, written into a program folder with its header template.
#pragma once
#include <string>

namespace touchtool::test {

// The JSON text of the chip database.
std::string SmallChipDatabase();
// Writes data/JorvChips.cfg (the given text) and the templates it names into `appFolder`.
void WriteChipDatabase(const std::string &appFolder, const std::string &json);

} // namespace touchtool::test
