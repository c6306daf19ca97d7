/*
 * Supplies the chip database that the tests load, first as JSON text and then as files in a
 * program folder. A test takes the text from SmallChipDatabase, may alter a piece of it, and hands
 * it to WriteChipDatabase, which stores it beside a header template for LoadChipInfo to read. The
 * two functions share no state, but they depend on each other through the template path: the text
 * names tpl\setting.tpl, and the writer has to put a file there.
 */
#include "tests/chip_fixture.h"

#include "tests/test_support.h"

namespace touchtool::test {

// Tests rely on the exact spelling and order of this text. The malformed cases search for pieces
// of it, spaces included, and replace the first match, and one expects an error at a fixed line
// and column. Other tests address rules, pins and attributes by their index. New entries are
// therefore least disruptive at the end of a list, and a changed value needs a look at the tests
// that count with it.
std::string SmallChipDatabase() {
    // The rule counts are small so that a test can use them up: KEY 4, OUT 2, CS and CLK 1 each.
    // KEY links to rule 1, which is OUT, and the others link to nothing. The TKFlag values of the
    // first four pins are 3, 5, 1 and 0, out of pin order, so sorting by channel shows. The second
    // type omits many entries and two of its six pins to bring out the defaults. The raw string
    // ends at the first closing parenthesis followed by a quote, so the JSON must not contain that
    // pair.
    return R"({
  "HD MODE": 1,
  "Chips": [ {
    "IC_Name": "TST", "Gen_Date": "2026-01-01",
    "Data_Sheet": [ {"type": "pdf", "name": "old", "path": "a.pdf"}, {"type": "pdf", "name": "new", "path": "b.pdf"} ],
    "AP_Note": [ {"name": "note", "version": 1.5, "path": "n.pdf", "desText": "D"} ],
    "Types": [ {
      "TypeName": "TST 8-PIN FTK", "DeviceName": "TST1", "Version_No": "PALMORA_V226_TST", "SrcMedia": "tst.zip",
      "Gen_Date": "2026", "Remarks": "r", "Project": "C", "PinCount": 8, "Draw_Size_Body": 0.4, "Draw_Size_Pin": 0.2,
      "TK_Initial_Threhold": 40,
      "attributeList": [
        {"disable": 0, "tag": 1, "parentTag": -1, "defaultValue": 1, "parentValuetoShow": 0, "type": "check",
         "minVal": 0, "maxVal": 1, "factor": 1.0, "tickCount": 1, "name": "PowerOn_CheckCRC16", "desText": "T_A1"},
        {"disable": 0, "tag": 2, "parentTag": 1, "defaultValue": 30, "parentValuetoShow": 1, "type": "slider",
         "minVal": 0, "maxVal": 100, "factor": 0.5, "tickCount": 10, "name": "Sens", "desText": "T_A2"} ],
      "attributeList_CTK": [
        {"disable": 0, "defaultValue": 1, "size": 3, "value": [10, 20, 30], "factor": 0.5, "name": "C0", "unit": "ms", "desText": "", "offset": 5},
        {"disable": 0, "defaultValue": 0, "size": 2, "value": [4, 8], "factor": 1.0, "name": "C1", "unit": "", "desText": "", "offset": 0},
        {"disable": 0, "defaultValue": 0, "size": 2, "value": [0, 1], "factor": 1.0, "name": "C2", "unit": "", "desText": "", "offset": 0},
        {"disable": 0, "defaultValue": 0, "size": 2, "value": [0, 1], "factor": 1.0, "name": "C3", "unit": "", "desText": "", "offset": 0},
        {"disable": 0, "defaultValue": 1, "size": 2, "value": [0, 1], "factor": 1.0, "name": "C4", "unit": "", "desText": "", "offset": 0},
        {"disable": 0, "defaultValue": 0, "size": 2, "value": [0, 1], "factor": 1.0, "name": "C5", "unit": "", "desText": "", "offset": 0},
        {"disable": 0, "defaultValue": 0, "size": 2, "value": [0, 1], "factor": 1.0, "name": "C6", "unit": "", "desText": "", "offset": 0},
        {"disable": 0, "defaultValue": 2, "size": 4, "value": [1, 2, 4, 8], "factor": 1.0, "name": "FsysDivSel", "unit": "", "desText": "", "offset": 0},
        {"disable": 0, "defaultValue": 1, "size": 2, "value": [0, 1], "factor": 1.0, "name": "C8", "unit": "", "desText": "", "offset": 0},
        {"disable": 0, "defaultValue": 0, "size": 2, "value": [0, 1], "factor": 1.0, "name": "MultiKey", "unit": "", "desText": "", "offset": 0} ],
      "Files": [ {"name": "tpl\\setting.tpl", "to": "setting.h"}, {"name": "tpl\\missing.tpl", "to": "x.h"} ],
      "Alert": [ {"category": "IIC_COMM", "message": "T_IIC_ALERT"} ],
      "Attributes": [
        {"name": "KEY", "text": "K", "category": "", "TIP_KEY": "", "ShowName": "K%d", "LinkedText": "", "count": 4,
         "WithSuffix": 1, "Link": 1, "bit1Val": 1, "bit2Val": 3, "color1": "FF8000", "color2": "0", "mapping": "1,1,1,1,1,1,0,0",
         "ModeList": [ {"name": "SINGLE", "bit1Val": 1, "bit2Val": 2, "color1": "10", "color2": "20", "TIP_KEY": "", "mapping": "1,1,1,1,1,1,0,0", "AliasList": []},
                       {"name": "MULTI", "bit1Val": 0, "bit2Val": 1, "color1": "10", "color2": "20", "TIP_KEY": "TIP_M", "mapping": "0,1,,1", "AliasList": [ {"pinFlag": 11, "alias": "M1"} ]} ] },
        {"name": "OUT", "text": "O", "category": "", "TIP_KEY": "", "ShowName": "O", "LinkedText": "O%d", "count": 2,
         "WithSuffix": 0, "Link": -1, "bit1Val": 0, "bit2Val": 2, "color1": "0", "color2": "0", "mapping": "0,0,1,1,1,1,1,0"},
        {"name": "CS", "text": "CS", "category": "IIC_COMM", "TIP_KEY": "", "ShowName": "CS", "LinkedText": "", "count": 1,
         "WithSuffix": 0, "Link": -1, "bit1Val": 1, "bit2Val": 1, "color1": "0", "color2": "0", "mapping": "0,0,0,0,1,1,1,0"},
        {"name": "CLK", "text": "CLK", "category": "IIC_COMM", "TIP_KEY": "", "ShowName": "CLK", "LinkedText": "", "count": 1,
         "WithSuffix": 0, "Link": -1, "bit1Val": 1, "bit2Val": 1, "color1": "0", "color2": "0", "mapping": "0,0,0,0,1,1,1,0"} ],
      "PinArray": [
        {"type": 1, "pinFlag": 10, "TKFlag": 3, "name": "P1.0", "text": "P10", "disable": ""},
        {"type": 1, "pinFlag": 11, "TKFlag": 5, "name": "P1.1", "text": "P11", "disable": ""},
        {"type": 1, "pinFlag": 12, "TKFlag": 1, "name": "P1.2", "text": "P12", "disable": ""},
        {"type": 1, "pinFlag": 13, "TKFlag": 0, "name": "P1.3", "text": "P13", "disable": ""},
        {"type": 1, "pinFlag": 14, "TKFlag": 4, "name": "P1.4", "text": "P14", "disable": ""},
        {"type": 1, "pinFlag": 17, "TKFlag": 6, "name": "P1.7", "text": "P17", "disable": ""},
        {"type": 1, "pinFlag": 30, "TKFlag": -1, "name": "P3.0", "text": "P30", "disable": ""},
        {"type": 0, "pinFlag": -1, "TKFlag": -1, "name": "VDD", "text": "VDD", "disable": "VDD", "color": "C0C0C0"} ]
    }, {
      "TypeName": "TST 6-PIN STK", "DeviceName": "RQ36K1139", "Version_No": "PALMORA_V226_S", "SrcMedia": "stk.zip",
      "Project": "asm", "PinCount": 6,
      "attributeList_STK": [ {"disable": 0, "defaultValue": 1, "size": 3, "value": [1, 2, 4], "factor": 1.0, "name": "FsysDivSel", "unit": "", "desText": "", "offset": 0} ],
      "Attributes": [ {"name": "TK", "text": "T", "count": 3, "Link": -1, "mapping": "1,1,1,1,0,0"} ],
      "PinArray": [
        {"pinFlag": 10, "TKFlag": 2, "name": "A"}, {"pinFlag": 11, "TKFlag": 7, "name": "B"}, {"pinFlag": 12, "TKFlag": 9, "name": "C"},
        {"pinFlag": 13, "TKFlag": 10, "name": "D"} ]
    } ]
  } ]
}
)";
}

// The text is written as given, without a check, because tests also pass malformed JSON. A second
// call on the same folder replaces both files, which the malformed cases need after their SetUp
// has written the good ones.
void WriteChipDatabase(const std::string &appFolder, const std::string &json) {
    WriteFile(JoinPath(appFolder, "data/JorvChips.cfg"), json);
    // The CRLF line ends are deliberate, since a test checks that loading turns them into single
    // line feeds. The database also names tpl\missing.tpl, which is not written here, so that the
    // loader meets a template it has to drop.
    WriteFile(JoinPath(appFolder, "tpl/setting.tpl"),
              "#define TK_COUNT %_COUNT_,KEY%\r\n#define V \"%_LIB_Firmware_VersionNo_%\"\r\n");
}

} // namespace touchtool::test
