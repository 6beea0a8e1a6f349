#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs of real text: Tang poems (public domain; the simplified
text as Debian's fortunes-zh has it) and a line of modern prose, simplified and traditional, in
every encoding the engine reads, as each target's input format wants them.
Usage: real_text_seeds.py CONVERTER   (build/cli/tesmadil-convert, for the traditional text)"""
import pathlib
import subprocess
import sys

POEMS = [
    "兰叶春葳蕤，桂华秋皎洁。\n欣欣此生意，自尔为佳节。\n谁知林栖者，闻风坐相悦。\n草木有本心，何求美人折？\n",
    "浮云终日行，游子久不至。\n三夜频梦君，情亲见君意。\n告归常局促，苦道来不易。\n江湖多风波，舟楫恐失坠。\n",
    "圣代无隐者，英灵尽来归。\n遂令东山客，不得顾采薇。\n既至金门远，孰云吾道非。\n",
    "千秋万岁名，寂寞身后事。\n出门搔白首，若负平生志。\n冠盖满京华，斯人独憔悴。\n",
    "这是一段简体中文的说明：里面的干部和乾隆皇帝，后来发展了国家的经济。\r\n",
]
# The engine's encodings, in the order of the encodings target's first two bytes.
ENCODINGS = ["gbk", "gb18030", "utf-8", "utf-16-le", "utf-16-be", "big5"]


def traditional(text, converter):
    return subprocess.run([converter, "-e", "utf-8"], input=text.encode(), check=True,
                          capture_output=True).stdout.decode()


def main():
    converter = sys.argv[1]
    corpus = pathlib.Path(__file__).parent / "corpus"
    # Each text alone, and all of them in one (cut at the targets' length where it is longer).
    for n, simplified in enumerate(POEMS + ["".join(POEMS)]):
        forms = {"simplified": simplified, "traditional": traditional(simplified, converter)}
        for form, text in forms.items():
            direction = 0 if form == "simplified" else 1
            # The conversion target: a flags byte (direction, annotation; the shipped table),
            # then GBK bytes.
            for annotate in (0, 2):
                try:
                    gbk = text.encode("gbk")
                except UnicodeEncodeError:
                    continue
                (corpus / "whole_text" / f"real-{n}-{form}-{annotate}").write_bytes(
                    bytes([direction | annotate]) + gbk)
            # The encodings target: input encoding, output encoding (6: the input's), flags, a
            # seed for the cuts, then the text; each encoding in and out, and found from it.
            for i, name in enumerate(ENCODINGS + ["auto"]):
                try:
                    data = text.encode(name if name != "auto" else "utf-8")
                except UnicodeEncodeError:
                    continue  # Big5 holds no simplified text
                output = 2 if i == 6 else (i + n) % 7
                (corpus / "encodings" / f"real-{n}-{form}-{name}").write_bytes(
                    bytes([i, output, direction | (n % 2) * 2, 17 + n]) + data)


if __name__ == "__main__":
    main()
