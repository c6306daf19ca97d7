// The elements and attributes the chip database may hold: every one of them is read by its reader
// (Customization, Setting, FlowControl, ChipList), so one that is not in this shape is a
// misspelling whose value would read as 0 or empty unseen, and a second element of a kind that
// stands once would be read in place of the first (or skipped) unseen.
#pragma once
#include <string>

class CXmlReader;

// The first element or attribute of the loaded chip database that its shape does not have, or
// the first element that stands again where it stands once, as "FILE:LINE: what" ("unknown element
// <Setting><ReadIDRetryCont>", "<ChipList><RQ36F16><CustomID> has no attribute Enabel",
// "<ChipList><RQ36F16><EvBoard> stands again (first at line 12)"); "" when there is none. The
// driver folder's load and the tool export that lists chips refuse a database with one.
std::string ChipDatabaseShapeError(const CXmlReader &db);
