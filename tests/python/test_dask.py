"""The Dask example on a small generated corpus, against tesmadil-convert file by file."""
import os
import pathlib
import random
import subprocess
import sys
import tempfile
import unittest

EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "dask_convert.py"
CONVERTER = os.environ.get("TESMADIL_CONVERT", "tesmadil-convert")


def corpus(folder):
    random.seed(19)
    words = ["简体中文", "转换测试", "乾隆皇帝", "国家", "书写", "里面", "镟床", "碹", "咨询",
             "Tesmadil ", "123", "，", "。", "\n", "😀"]
    encodings = [("utf-8", b""), ("gbk", b""), ("utf-16-le", b"\xff\xfe"), ("utf-8", b"\xef\xbb\xbf")]
    for i in range(24):
        text = "".join(random.choice(words) for _ in range(random.randint(0, 400)))
        encoding, mark = encodings[i % len(encodings)]
        if encoding == "gbk":
            text = text.replace("😀", "")
        (folder / f"text{i:02}.txt").write_bytes(mark + text.encode(encoding))


class DaskExample(unittest.TestCase):
    def test_converts_a_folder_as_the_converter_does(self):
        with tempfile.TemporaryDirectory() as temp:
            source, target = pathlib.Path(temp, "in"), pathlib.Path(temp, "out")
            source.mkdir()
            corpus(source)
            run = subprocess.run([sys.executable, EXAMPLE, source, target], capture_output=True,
                                 text=True, timeout=240)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertIn("24 files converted", run.stdout)
            for file in sorted(source.iterdir()):
                with self.subTest(file=file.name):
                    expected = subprocess.run([CONVERTER, file], check=True,
                                              capture_output=True).stdout
                    self.assertEqual((target / file.name).read_bytes(), expected)


if __name__ == "__main__":
    unittest.main()
