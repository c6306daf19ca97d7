// The folders of the user's session: settings under $XDG_CONFIG_HOME, state and data under
// $XDG_STATE_HOME and $XDG_DATA_HOME, temporary files under $TMPDIR, and the language the user's
// locale names.
#pragma once
#include <string>

namespace platform {

// $XDG_CONFIG_HOME, else $HOME/.config; no trailing '/'.
std::string UserConfigFolder();
// $XDG_STATE_HOME, else $HOME/.local/state: logs and other state a program keeps; no trailing '/'.
std::string UserStateFolder();
// $XDG_DATA_HOME, else $HOME/.local/share: data a program keeps for the user; no trailing '/'.
std::string UserDataFolder();
// The user's home folder ($HOME), "" when unknown.
std::string HomeFolder();
// $TMPDIR, else "/tmp", with a trailing '/'.
std::string SystemTempFolder();
// The mode of a new folder of MakeFolders: one of the user's own (0700), or one the user's other
// programs and people share as they do the user's files (0777, less the umask as every new folder).
constexpr unsigned kPrivateFolderMode = 0700;
constexpr unsigned kUserFolderMode = 0777;
// Creates the folder and its missing parents (with `mode`, for new ones); true when it exists after.
bool MakeFolders(const std::string &path, unsigned mode = kPrivateFolderMode);

// Windows language identifiers the tool chain tells apart.
constexpr int kLanguageSimplifiedChinese = 2052; // zh_CN
constexpr int kLanguageEnglishUs = 1033;
// The language of the user's locale (LC_ALL, else LC_MESSAGES, else LANG): zh_CN counts as
// simplified Chinese, everything else as English.
int SystemLanguageId();

} // namespace platform
