#!/usr/bin/python3
"""A small RTF reader for the tests: prints, as JSON, the plain text (paragraphs and line breaks
as LF, cells as TAB), the bold runs, the number of table rows and the font and colour tables'
presence. It knows the control words the program's RTF writer uses."""
import json
import re
import sys

TOKEN = re.compile(rb"\\'([0-9a-fA-F]{2})|\\u(-?\d+)\??|\\([a-z]+)(-?\d+)? ?|\\([\\{}])|([{}])|([^\\{}]+)", re.S)


def main(path):
    data = open(path, "rb").read()
    text, bold_runs, rows = [], [], 0
    stack, state = [], {"b": False, "skip": False}
    run = []

    def emit(s):
        if state["skip"]:
            return
        text.append(s)
        if state["b"]:
            run.append(s)

    def end_run():
        if run:
            bold_runs.append("".join(run))
            run.clear()

    for m in TOKEN.finditer(data):
        hexbyte, uni, word, arg, escaped, brace, plain = m.groups()
        if hexbyte:
            emit(bytes([int(hexbyte, 16)]).decode("cp1252"))
        elif uni:
            value = int(uni)
            emit(chr(value + 65536 if value < 0 else value))
        elif word:
            word = word.decode()
            if word in ("fonttbl", "colortbl"):
                state["skip"] = True
            elif word == "b":
                if state["b"] != (arg != b"0"):
                    end_run()
                state["b"] = arg != b"0"
            elif word in ("par", "line"):
                emit("\n")
            elif word == "cell":
                emit("\t")
            elif word == "row":
                rows += 1
                emit("\n")
            elif word == "tab":
                emit("\t")
        elif escaped:
            emit(escaped.decode())
        elif brace == b"{":
            stack.append(dict(state))
        elif brace == b"}":
            was_bold = state["b"]
            state.update(stack.pop() if stack else state)
            if was_bold and not state["b"]:
                end_run()
        elif plain:
            emit(plain.replace(b"\r", b"").replace(b"\n", b"").decode("ascii"))
    end_run()
    json.dump({"text": "".join(text), "bold": bold_runs, "rows": rows,
               "header": data.startswith(b"{\\rtf1\\ansi\\ansicpg1252")}, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
