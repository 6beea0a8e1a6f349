"""The Python module: str in and out, bytes in the named encoding, the errors."""
import unittest

import tesmadil


class Conversions(unittest.TestCase):
    CASES = [
        # call, text, keyword arguments, expected
        (tesmadil.to_traditional, "国家", {}, "國家"),
        (tesmadil.to_traditional, "简体中文", {"annotate": True}, "简(簡) 体(體) 中文"),
        (tesmadil.to_simplified, "乾隆", {}, "干隆"),
        (tesmadil.to_traditional, "国😀", {}, "國😀"),
        (tesmadil.to_traditional, "国家".encode("gbk"), {}, "國家".encode("gbk")),
        (tesmadil.to_traditional, b"\x80\xff", {}, b"\x80\xff"),
        (tesmadil.to_simplified, "國家".encode(), {"encoding": "utf-8"}, "国家".encode()),
        (tesmadil.to_traditional, "国".encode("gb18030"), {"encoding": "gb18030", "annotate": True},
         "国(國) ".encode("gb18030")),
        (tesmadil.to_traditional, "国".encode("utf-16-le"), {"encoding": "utf-16le"},
         "\ufeff國".encode("utf-16-le")),
        (tesmadil.to_traditional, "國".encode("big5"), {"encoding": "big5"}, "國".encode("big5")),
        (tesmadil.to_traditional, "", {}, ""),
    ]

    def test_cases(self):
        for call, text, options, expected in self.CASES:
            with self.subTest(call=call.__name__, text=text, options=options):
                self.assertEqual(call(text, **options), expected)

    def test_errors(self):
        with self.assertRaises(tesmadil.ConversionError) as caught:
            tesmadil.to_traditional(b"ab\xff", encoding="utf-8")
        self.assertIn("byte offset 2", str(caught.exception))
        self.assertTrue(issubclass(tesmadil.ConversionError, ValueError))
        with self.assertRaises(ValueError):
            tesmadil.to_traditional(b"x", encoding="klingon")
        with self.assertRaises(TypeError):
            tesmadil.to_traditional(42)
        with self.assertRaises(TypeError):
            tesmadil.to_traditional("国", True)  # options are keywords

    def test_version(self):
        self.assertEqual(tesmadil.__version__, "1.03")


if __name__ == "__main__":
    unittest.main()
