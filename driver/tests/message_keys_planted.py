#!/usr/bin/env python3
"""The message-key check finds a key in each place the driver's code names one, and reports each
kind of missing text; keys in comments, keys composed at run time and the tests' keys are not read.

Builds a small source tree and message file under a temporary folder and runs
scripts/check-message-keys.py on them.
Usage: message_keys_planted.py CHECK_SCRIPT
"""
import os
import subprocess
import sys
import tempfile

SOURCE = r'''
void Show(Ctx &ctx, bool a, const std::string &digits) {
    ctx.ShowMessage(ctx.MessageText("Both"));
    ctx.ShowMessage(ctx.MessageText("OnlyEnglish"));
    Box(KeyText(ctx, "NotInFile", "resource text"));
    ctx.ShowMessage(ctx.MessageText(a ? "Both" : "SecondArm"));
    Box(Localised(ctx, "Localised", "In plain words"));
    j.Report("Reported", {1, 2});
    Show(Text("EmptyEnglish", "english"));
    // ctx.MessageText("InComment");
    /* ctx.MessageText("InBlockComment"); */
    ctx.GetMessageText(std::string("Composed") + digits, text);
    ctx.ShowMessage(ctx.MessageTextOr("Both", "The fallback \"Quoted\" text"));
}
const ROW kRows[] = {{1, MessageKey("Marked"), "resource"}};
'''
TEST_SOURCE = 'void T(Ctx &ctx) { ctx.MessageText("OnlyInTests"); }\n'
MESSAGES = '''<?xml version="1.0" encoding="UTF-8"?>
<Root><Message>
  <Both><Language><Item Index="1" Value="one"/><Item Index="2" Value="two"/></Language></Both>
  <OnlyEnglish><Language><Item Index="2" Value="two"/></Language></OnlyEnglish>
  <Localised><Language><Item Index="1" Value="one"/><Item Index="2" Value="two"/></Language></Localised>
  <EmptyEnglish><Language><Item Index="1" Value="one"/><Item Index="2" Value=""/></Language></EmptyEnglish>
</Message></Root>
'''
EXPECTED = [
    'src/uses.cpp:9: EmptyEnglish: no text in language 2',
    'src/uses.cpp:15: Marked: not in the message file',
    'src/uses.cpp:5: NotInFile: not in the message file',
    'src/uses.cpp:4: OnlyEnglish: no text in language 1',
    'src/uses.cpp:8: Reported: not in the message file',
    'src/uses.cpp:6: SecondArm: not in the message file',
    '8 keys, languages 1, 2: 6 texts missing',
]


def main():
    check = sys.argv[1]
    with tempfile.TemporaryDirectory() as root:
        sources = os.path.join(root, 'src')
        os.makedirs(os.path.join(sources, 'tests'))
        with open(os.path.join(sources, 'uses.cpp'), 'w') as f:
            f.write(SOURCE)
        with open(os.path.join(sources, 'tests', 'uses_test.cpp'), 'w') as f:
            f.write(TEST_SOURCE)
        messages = os.path.join(root, 'messages.tic')
        with open(messages, 'w') as f:
            f.write(MESSAGES)
        run = subprocess.run([sys.executable, check, '--sources', sources, '--messages', messages],
                             capture_output=True, text=True)
    lines = run.stdout.splitlines()
    if run.returncode != 1 or lines != EXPECTED:
        print(f'exit {run.returncode}, expected 1; output:')
        print(run.stdout + run.stderr)
        print('expected:')
        print('\n'.join(EXPECTED))
        return 1
    print('the planted keys are found and each missing text reported')
    return 0


if __name__ == '__main__':
    sys.exit(main())
