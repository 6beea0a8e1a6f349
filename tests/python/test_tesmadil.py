"""The Python package: str in and out, bytes in the named encoding, converters made once, the
errors, pickling, threads and the type stubs."""
import ast
import codecs
import concurrent.futures
import pathlib
import pickle
import subprocess
import sys
import threading
import time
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
        # Encodings named as Python's codecs name them, and any bytes-like object.
        (tesmadil.to_traditional, "国".encode("gbk"), {"encoding": "GBK"}, "國".encode("gbk")),
        (tesmadil.to_traditional, "国".encode(), {"encoding": "UTF_8"}, "國".encode()),
        (tesmadil.to_traditional, bytearray("国".encode("gbk")), {}, "國".encode("gbk")),
        (tesmadil.to_traditional, memoryview("国".encode()), {"encoding": "utf8"}, "國".encode()),
        (tesmadil.to_traditional, "国".encode(), {"encoding": "auto"}, "國".encode()),
    ]

    def test_cases(self):
        for call, text, options, expected in self.CASES:
            with self.subTest(call=call.__name__, text=text, options=options):
                self.assertEqual(call(text, **options), expected)

    def test_long_texts_convert_as_short_ones(self):
        # Long texts go with the interpreter's lock released, str and bytes alike.
        text = "简体中文转换测试，乾隆皇帝。abc\n" * 2000
        expected = "".join(tesmadil.to_traditional(line + "\n") for line in text.splitlines())
        self.assertEqual(tesmadil.to_traditional(text), expected)
        self.assertEqual(tesmadil.to_traditional(text.encode(), encoding="utf-8"), expected.encode())

    def test_errors(self):
        with self.assertRaises(tesmadil.ConversionError) as caught:
            tesmadil.to_traditional(b"ab\xff", encoding="utf-8")
        self.assertIn("byte offset 2", str(caught.exception))
        self.assertEqual(caught.exception.offset, 2)
        self.assertIsNone(caught.exception.index)
        self.assertTrue(issubclass(tesmadil.ConversionError, ValueError))
        # The character that Big5 cannot hold, named in the message.
        with self.assertRaises(tesmadil.ConversionError) as caught:
            tesmadil.to_simplified("a國家".encode("big5"), encoding="big5")
        self.assertEqual(caught.exception.offset, 1)
        self.assertIn("U+56FD (国)", str(caught.exception))
        with self.assertRaises(ValueError):
            tesmadil.to_traditional(b"x", encoding="klingon")
        with self.assertRaises(TypeError):
            tesmadil.to_traditional(42)
        with self.assertRaises(TypeError):
            tesmadil.to_traditional("国", True)  # options are keywords

    def test_lone_surrogates_are_conversion_errors(self):
        # At the offset in the text's UTF-8 form, from every form a str may take.
        cases = [("\ud800", 0), ("ab\udfff", 2), ("é\ud800", 2), ("国\ud83d\ude00", 3),
                 ("😀\udc00", 4), ("国" * 3000 + "\ud800", 9000)]
        for text, offset in cases:
            with self.subTest(text=text[-3:]):
                with self.assertRaises(tesmadil.ConversionError) as caught:
                    tesmadil.to_traditional(text)
                self.assertEqual((caught.exception.offset, caught.exception.index), (offset, None))
                self.assertIn("surrogate", str(caught.exception))
                with self.assertRaises(tesmadil.ConversionError) as caught:
                    tesmadil.Converter().convert_many(["国", "书", text])
                self.assertEqual((caught.exception.offset, caught.exception.index), (offset, 2))

    def test_str_keeps_no_utf8_copy(self):
        # The str's UTF-8 form is written out for the conversion and let go, not cached in the
        # str (which would keep it for the str's whole life).
        import sys
        for text in ["国家" * 5000, "é" * 10000, "😀国" * 5000]:
            with self.subTest(text=text[:2]):
                text = text[:-1] + text[-1]  # a fresh str
                before = sys.getsizeof(text)
                tesmadil.to_traditional(text)
                tesmadil.Converter().convert_many([text])
                self.assertEqual(sys.getsizeof(text), before)

    def test_every_wrong_spelling_is_refused_at_its_offset(self):
        cases = [
            # encoding, the wrong bytes, after which valid text
            ("utf-8", b"\xe0\x83\xa9", "é国".encode()),   # overlong é, once é's form is known
            ("utf-8", b"\xf0\x85\x9b\xbd", "国".encode()),  # overlong four bytes
            ("utf-8", b"\xed\xa0\x80", b"a"),              # a surrogate
            ("utf-8", b"\xf4\x90\x80\x80", b"a"),          # past U+10FFFF
            ("utf-8", b"\xe5\x9b", b""),                    # cut at the end
            ("utf-16le", b"\x00\xd8a\x00", "国".encode("utf-16-le")),
            ("utf-16be", b"\xdc\x00", "国".encode("utf-16-be")),
            ("gb18030", b"\x81\x30\xff\x30", "国".encode("gb18030")),
            ("big5", b"\xa4\xa0", "國".encode("big5")),
            ("big5", b"\xa4", b""),
        ]
        for encoding, wrong, before in cases:
            unit = "a".encode(encoding.replace("le", "-le").replace("be", "-be"))
            # Short, and long enough to go through the engine's own walks.
            for start in (before, unit * 150000 + before):
                with self.subTest(encoding=encoding, wrong=wrong, length=len(start)):
                    with self.assertRaises(tesmadil.ConversionError) as caught:
                        tesmadil.to_traditional(start + wrong + before, encoding=encoding)
                    self.assertEqual(caught.exception.offset, len(start))

    def test_version(self):
        self.assertEqual(tesmadil.__version__, "1.03")


class EncodingNames(unittest.TestCase):
    # The codecs the engine reads, by the name Python's codecs.lookup gives them, with a text
    # in each and what it becomes.
    READ = {
        "gbk": ("国".encode("gbk"), "國".encode("gbk")),
        "gb2312": ("国".encode("gb2312"), "國".encode("gbk")),  # read as GBK, its superset
        "gb18030": ("国".encode("gb18030"), "國".encode("gb18030")),
        "utf-8": ("国".encode(), "國".encode()),
        "utf-8-sig": ("\ufeff国".encode(), "\ufeff國".encode()),
        "utf-16": ("国".encode("utf-16"), "國".encode("utf-16")),
        "utf-16-le": ("国".encode("utf-16-le"), "\ufeff國".encode("utf-16-le")),
        "utf-16-be": ("国".encode("utf-16-be"), "\ufeff國".encode("utf-16-be")),
        "big5": ("乾".encode("big5"), "乾".encode("big5")),
        "cp950": ("乾".encode("big5"), "乾".encode("big5")),
    }
    NAMES = ["gbk", "GBK", " gbk", "gbk ", "g b k", "g-b-k", "cp936", "ms936", "936", "CP-936",
             "gb2312", "euc_cn", "EUC-CN", "chinese", "gb-2312", "gb18030", "GB18030-2000",
             "utf-8", "UTF_8", "utf8", "u8", "utf", "utf 8", "-utf--8", "utf.8", "utf-8.",
             "cp65001", "utf-8-sig", "utf_8_sig", "utf-16", "utf16", "u16", "UTF-16LE",
             "utf_16_le", "utf16le", "utf-16be", "utf16be", "unicodebigunmarked", "big5",
             "big5-tw", "big5tw", "csbig5", "cp950", "ms950", "950", "big5hkscs", "hkscs",
             "utf-32", "latin1", "shift_jis", "ascii", "hz", "klingon", "", "--", "gbk\u00e9"]

    def test_names_stand_for_what_pythons_codecs_make_of_them(self):
        for name in self.NAMES:
            with self.subTest(name=name):
                try:
                    codec = codecs.lookup(name).name
                except LookupError:
                    codec = None
                if not name.isascii():
                    codec = None  # Python drops what is not ASCII; the engine takes none of it
                if codec in self.READ:
                    text, expected = self.READ[codec]
                    self.assertEqual(tesmadil.to_traditional(text, encoding=name), expected)
                    self.assertEqual(tesmadil.Converter(encoding=name).convert(text), expected)
                elif codec:
                    with self.assertRaisesRegex(ValueError, "is not supported"):
                        tesmadil.Converter(encoding=name)
                else:
                    with self.assertRaisesRegex(ValueError, "unknown encoding"):
                        tesmadil.to_traditional(b"", encoding=name)

    def test_utf16_takes_its_order_from_the_mark(self):
        cases = [
            (b"\xff\xfe\xfdV", b"\xff\xfe\x0bW"),
            (b"\xfe\xffV\xfd", b"\xfe\xffW\x0b"),
            (b"\xfdV", b"\xff\xfe\x0bW"),  # no mark: little-endian, as Python reads it here
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(tesmadil.to_traditional(text, encoding="utf-16"), expected)
                self.assertEqual(tesmadil.Converter(encoding="UTF16").convert_many([text]), [expected])

    def test_arguments_are_what_python_takes(self):
        with self.assertRaises(TypeError):
            tesmadil.to_traditional(b"x", encoding=b"gbk")
        with self.assertRaises(TypeError):
            tesmadil.Converter(encoding=b"gbk")
        with self.assertRaises(TypeError):
            tesmadil.to_traditional("国", annotate=None)
        with self.assertRaises(TypeError):
            tesmadil.Converter(annotate=None)


class Converters(unittest.TestCase):
    def test_settings_and_conversions(self):
        cases = [
            # settings, text, expected
            ({}, "国家", "國家"),
            ({"to": "simplified"}, "國家", "国家"),
            ({"annotate": True}, "国", "国(國) "),
            ({}, "国".encode("gbk"), "國".encode("gbk")),  # GBK unless named
            ({"encoding": "auto"}, "国".encode(), "國".encode()),  # auto: valid UTF-8
            ({"encoding": "auto"}, "这是国家的简体中文".encode("gbk"), "這是國家的簡體中文".encode("gbk")),
            ({"encoding": "auto"}, "\ufeff国".encode("utf-16-be"), "\ufeff國".encode("utf-16-be")),
            ({"encoding": "big5", "to": "simplified"}, "乾".encode("big5"), "干".encode("big5")),
        ]
        for settings, text, expected in cases:
            with self.subTest(settings=settings, text=text):
                self.assertEqual(tesmadil.Converter(**settings).convert(text), expected)
        converter = tesmadil.Converter(to="simplified", annotate=True, encoding="gbk")
        self.assertEqual((converter.to, converter.annotate, converter.encoding),
                         ("simplified", True, "gbk"))
        self.assertEqual(repr(converter),
                         "tesmadil.Converter(to='simplified', annotate=True, encoding='gbk')")
        # Two GBK characters are two Big5 ones too: named, or refused.
        with self.assertRaisesRegex(tesmadil.ConversionError, r"unclear \(GBK or Big5\?\)"):
            tesmadil.Converter(encoding="auto").convert("国家".encode("gbk"))
        self.assertEqual(tesmadil.Converter(encoding="gbk").convert("国家".encode("gbk")),
                         "國家".encode("gbk"))
        with self.assertRaises(ValueError):
            tesmadil.Converter(to="korean")
        with self.assertRaises(ValueError):
            tesmadil.Converter(encoding="ebcdic")

    def test_one_default_for_bytes(self):
        # The functions and Converter read unnamed bytes alike: GBK, byte for byte.
        for text in ["国家".encode("gbk"), b"\x80\xff", "书".encode()]:
            with self.subTest(text=text):
                self.assertEqual(tesmadil.Converter().convert(text), tesmadil.to_traditional(text))
                self.assertEqual(tesmadil.Converter().convert(text),
                                 tesmadil.Converter(encoding="gbk").convert(text))
        self.assertEqual(tesmadil.Converter().encoding, "gbk")

    def test_equal_settings_are_equal_converters(self):
        same = [tesmadil.Converter(), tesmadil.Converter("traditional", False, "GBK"),
                tesmadil.Converter(encoding="cp936")]
        for converter in same:
            self.assertEqual(converter, same[0])
            self.assertEqual(hash(converter), hash(same[0]))
        others = [tesmadil.Converter(to="simplified"), tesmadil.Converter(annotate=True),
                  tesmadil.Converter(encoding="gb2312"), tesmadil.Converter(encoding="auto"),
                  tesmadil.Converter(mark=False)]
        for converter in others:
            self.assertNotEqual(converter, same[0])
        self.assertEqual(len(set(same + others)), 1 + len(others))
        self.assertNotEqual(same[0], "gbk")
        self.assertEqual(pickle.loads(pickle.dumps(others[-1])), others[-1])

    def test_utf16_without_an_added_mark(self):
        cases = [
            # encoding, text, expected with mark=False
            ("utf-16le", b"", b""),
            ("utf-16le", "国".encode("utf-16-le"), "國".encode("utf-16-le")),
            ("utf-16be", "国".encode("utf-16-be"), "國".encode("utf-16-be")),
            ("utf-16le", "\ufeff国".encode("utf-16-le"), "\ufeff國".encode("utf-16-le")),  # its own
            ("utf-16", "\ufeff国".encode("utf-16-be"), "\ufeff國".encode("utf-16-be")),
            ("auto", "\ufeff国".encode("utf-16-le"), "\ufeff國".encode("utf-16-le")),
            ("utf-8", "国".encode(), "國".encode()),
        ]
        for encoding, text, expected in cases:
            with self.subTest(encoding=encoding, text=text):
                self.assertEqual(tesmadil.to_traditional(text, encoding=encoding, mark=False), expected)
                converter = tesmadil.Converter(encoding=encoding, mark=False)
                self.assertEqual(converter.convert_many([text, text]), [expected] * 2)
        lines = ["国\n", "", "家\n"]
        joined = b"".join(tesmadil.to_traditional(line.encode("utf-16-le"), encoding="utf-16le",
                                                  mark=False) for line in lines)
        self.assertEqual(joined, "國\n家\n".encode("utf-16-le"))
        self.assertEqual(tesmadil.to_traditional(b"", encoding="utf-16le"), b"\xff\xfe")  # default
        self.assertIn("mark=False", repr(tesmadil.Converter(mark=False)))

    def test_convert_many_keeps_order_and_types(self):
        converter = tesmadil.Converter(encoding="auto")
        texts = ["国家", "这是国家的简体中文".encode("gbk"), "", bytearray("书".encode()), "乾隆"]
        self.assertEqual(converter.convert_many(texts),
                         [converter.convert(t) for t in texts])
        self.assertEqual(converter.convert_many(t for t in ["国", "书"]), ["國", "書"])
        self.assertEqual(converter.convert_many([]), [])
        with self.assertRaises(tesmadil.ConversionError) as caught:
            converter.convert_many(["国", "国", b"\xff\xfe\x00\xd8"])
        self.assertEqual((caught.exception.index, caught.exception.offset), (2, 2))
        with self.assertRaises(TypeError):
            converter.convert_many(["国", 3])

    def test_convert_many_names_the_index_past_the_first_chunk(self):
        # The texts go a round at a time (so many texts, or so many bytes): the index counts
        # from the first text, not from the round's.
        converter = tesmadil.Converter()
        long = "国" * 100000  # 300,000 bytes: a round of its own
        for count, bad, text in [(700, 290, "国"), (9000, 4096, "国"), (9000, 8500, "国"),
                                 (5, 3, long)]:
            texts = [text] * count
            texts[bad] = "a\ud800"  # a lone surrogate, at offset 1
            for threads in (1, 2):
                with self.subTest(count=count, index=bad, threads=threads):
                    with self.assertRaises(tesmadil.ConversionError) as caught:
                        converter.convert_many(texts, threads=threads)
                    self.assertEqual((caught.exception.index, caught.exception.offset), (bad, 1))
                    self.assertTrue(str(caught.exception).startswith("text %d: " % bad),
                                    str(caught.exception))

    def test_pickles(self):
        converter = tesmadil.Converter(to="simplified", annotate=True, encoding="utf-8")
        for protocol in range(pickle.HIGHEST_PROTOCOL + 1):  # 0 and 1 once aborted the interpreter
            with self.subTest(protocol=protocol):
                copy = pickle.loads(pickle.dumps(converter, protocol=protocol))
                self.assertEqual(repr(copy), repr(converter))
                self.assertEqual(copy.convert("國".encode()), "國(国) ".encode())

    def test_convert_many_on_threads_gives_the_loops_result(self):
        converter = tesmadil.Converter(encoding="auto")
        # Every form a str takes: ASCII, Latin-1, two-byte, four-byte.
        forms = ["简体中文%d国", "abc%d", "é%d干", "😀%d国", "\xe9%d", "%d"]
        texts = [(forms[i % len(forms)] % i) * (i % 5) for i in range(20000)]
        texts[7777] = texts[7777].encode("utf-8") * 3
        texts[15000] = bytearray(texts[15000].encode("utf-16"))
        expected = [converter.convert(t) for t in texts]
        for threads in [1, 2, 3, 8, 0]:
            with self.subTest(threads=threads):
                self.assertEqual(converter.convert_many(texts, threads=threads), expected)
                self.assertEqual(converter.convert_many(texts[:100], threads=threads), expected[:100])
        # The first text at fault, whichever thread met it.
        texts[12345] = "a\ud800"
        texts[19999] = b"\xff\xfe\x00\xd8"
        for threads in [1, 4]:
            with self.assertRaises(tesmadil.ConversionError) as caught:
                converter.convert_many(texts, threads=threads)
            self.assertEqual((caught.exception.index, caught.exception.offset), (12345, 1))
        with self.assertRaises(TypeError):
            converter.convert_many(texts, 2)  # threads is a keyword

    def test_convert_many_stops_for_ctrl_c(self):
        # Ctrl-C a moment into one long call takes effect long before the call would end.
        import signal
        import threading
        import time
        converter = tesmadil.Converter(encoding="auto")
        text = "这是一段简体中文的转换测试，乾隆皇帝。".encode("gbk") * 30
        start = time.monotonic()
        converter.convert_many([text] * 4000)
        whole = (time.monotonic() - start) * 25  # of the 100,000 texts below
        if whole < 1:
            self.skipTest("too fast a machine to tell")
        timer = threading.Timer(0.1, signal.raise_signal, [signal.SIGINT])
        # Python's own Ctrl-C, also where the test was started with SIGINT ignored (as a
        # background job, or by a test runner).
        previous = signal.signal(signal.SIGINT, signal.default_int_handler)
        self.addCleanup(signal.signal, signal.SIGINT, previous)
        start = time.monotonic()
        timer.start()
        with self.assertRaises(KeyboardInterrupt):
            converter.convert_many([text] * 100_000)
        timer.join()
        self.assertLess(time.monotonic() - start, whole / 3)

    def test_buffers_are_read_in_place(self):
        # A bytearray or memoryview is held while it converts (it cannot be resized meanwhile),
        # not copied whole: the peak grows by about the result alone. Measured in a process of
        # its own, whose peak is its own.
        import subprocess
        import sys
        script = """if True:
            import resource, sys
            import tesmadil
            text = bytearray("简体中文".encode("gbk") * 5_000_000)
            wrapped = text if sys.argv[1] == "bytearray" else memoryview(text)
            before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
            result = tesmadil.to_traditional(wrapped)
            grown = (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before) * 1024
            assert result == "簡體中文".encode("gbk") * 5_000_000
            print(grown / len(text))
        """
        for kind in ["bytearray", "memoryview"]:
            with self.subTest(kind=kind):
                grown = float(subprocess.run([sys.executable, "-c", script, kind], check=True,
                                             capture_output=True, text=True).stdout)
                self.assertLess(grown, 1.5)
        text = bytearray("国".encode("gbk") * 1000)
        self.assertEqual(tesmadil.Converter().convert_many([memoryview(text), text]),
                         ["國".encode("gbk") * 1000] * 2)
        text.append(0)  # released again: it may be resized

    def test_other_threads_run_during_a_long_conversion(self):
        # A text long enough to take a good part of a second, by the clock of this machine.
        text = "简体中文转换测试，乾隆皇帝。abc\n" * 20000
        while True:
            started = time.monotonic()
            tesmadil.to_traditional(text)
            if time.monotonic() - started >= 0.3 or len(text) > 1 << 28:
                break
            text *= 2
        data = text.encode()
        ticks = []
        stop = threading.Event()

        def tick():
            while not stop.is_set():
                time.sleep(0.001)
                ticks.append(time.monotonic())

        ticker = threading.Thread(target=tick)
        ticker.start()
        try:
            converter = tesmadil.Converter()
            for name, call in [("str", lambda: tesmadil.to_traditional(text)),
                               ("bytes", lambda: tesmadil.to_traditional(data, encoding="utf-8")),
                               ("convert_many", lambda: converter.convert_many([data]))]:
                with self.subTest(call=name):
                    time.sleep(0.05)  # the ticker is running
                    started = time.monotonic()
                    call()
                    ended = time.monotonic()
                    during = [t for t in ticks if started <= t <= ended]
                    # With the lock held the ticker stops for the whole call: one long gap.
                    gaps = [b - a for a, b in zip([started] + during, during + [ended])]
                    self.assertLess(max(gaps), (ended - started) / 2,
                                    "%s: %d ticks in %.3f s" % (name, len(during), ended - started))
        finally:
            stop.set()
            ticker.join()

    def test_bytearray_resized_by_another_thread_is_never_read_stale(self):
        # Another thread resizes the bytearray while conversions of it run with the lock
        # released: each result must be that of one of its two contents, and nothing may read
        # memory the bytearray has given back (in a child, so that a crash is a failure here).
        program = """
import threading, tesmadil
a = ("简体中文转换测试，" * 100000).encode()
b = ("国家" * 300000).encode()
expected = {tesmadil.to_traditional(x, encoding="utf-8") for x in (a, b)}
shared = bytearray(a)
stop = False
def resize():
    while not stop:
        for x in (b, a):
            try:
                shared[:] = x
            except BufferError:
                pass
resizer = threading.Thread(target=resize)
resizer.start()
try:
    for _ in range(150):
        result = tesmadil.to_traditional(shared, encoding="utf-8")
        assert result in expected, (len(result), result[:30])
finally:
    stop = True
    resizer.join()
print("ok")
"""
        done = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True,
                              timeout=600)
        self.assertEqual((done.returncode, done.stdout.strip()), (0, "ok"), done.stderr[-2000:])

    def test_threads_share_a_converter(self):
        converter = tesmadil.Converter(encoding="auto")
        texts = [("简体中文%d" % i) * (1 + i % 7) for i in range(400)]
        expected = [converter.convert(t) for t in texts]
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            singles = list(pool.map(converter.convert, texts))
            batches = list(pool.map(converter.convert_many, [texts] * 8))
        self.assertEqual(singles, expected)
        self.assertTrue(all(batch == expected for batch in batches))


class Words(unittest.TestCase):
    """phrases=True: the words' conversion, the same as the converter's --phrases."""

    GOLD = [
        # (to, region, annotate, text, result)
        ("traditional", None, False, "他的头发，经济发展", "他的頭髮，經濟發展"),
        ("traditional", None, False, "因此系统需要重新制作", "因此系統需要重新製作"),
        ("traditional", None, False, "因为群众说", "因爲羣衆說"),
        ("traditional", "tw", False, "因为里面", "因為裡面"),
        ("traditional", "hk", False, "台湾群众说", "台灣羣眾説"),
        ("simplified", None, False, "我瞭解乾隆", "我了解乾隆"),
        ("traditional", None, True, "头发", "头(頭) 发(髮) "),
    ]

    def test_gold_cases_in_every_form(self):
        for to, region, annotate, text, result in self.GOLD:
            with self.subTest(text=text, region=region):
                function = tesmadil.to_traditional if to == "traditional" else tesmadil.to_simplified
                self.assertEqual(function(text, phrases=True, region=region, annotate=annotate), result)
                converter = tesmadil.Converter(to=to, phrases=True, region=region, annotate=annotate)
                self.assertEqual(converter.convert(text), result)
                for encoding in ("gbk", "utf-8", "utf-16", "gb18030"):
                    try:
                        data = text.encode(encoding)
                        expected = result.encode(encoding)
                    except UnicodeEncodeError:
                        continue  # GBK has no 爲
                    self.assertEqual(function(data, encoding=encoding, phrases=True, region=region,
                                              annotate=annotate), expected)
                self.assertEqual(converter.convert_many([text, text.encode("gbk")] * 100, threads=2)[0:1],
                                 [result])

    REGION_WORDS = [
        # (to, region, text, with the region's words, with its forms alone)
        ("traditional", "tw", "软件的鼠标和打印机", "軟體的滑鼠和印表機", "軟件的鼠標和打印機"),
        ("traditional", "hk", "甲胄与软件", "甲胄與軟件", "甲冑與軟件"),
        ("simplified", "tw", "軟體的滑鼠和印表機", "软件的鼠标和打印机", "软体的滑鼠和印表机"),
    ]

    def test_the_regions_words_both_ways(self):
        for to, region, text, result, forms_only in self.REGION_WORDS:
            with self.subTest(text=text, region=region):
                function = tesmadil.to_traditional if to == "traditional" else tesmadil.to_simplified
                self.assertEqual(function(text, phrases=True, region=region, region_words=True), result)
                self.assertEqual(function(text, phrases=True, region=region), forms_only)
                converter = tesmadil.Converter(to=to, phrases=True, region=region, region_words=True)
                self.assertTrue(converter.region_words)
                self.assertEqual(converter.convert(text), result)
                utf16 = tesmadil.Converter(to=to, phrases=True, region=region, region_words=True, encoding="utf-16")
                self.assertEqual(utf16.convert(text.encode("utf-16")), result.encode("utf-16"))
                self.assertEqual(converter.convert_many([text] * 10, threads=2), [result] * 10)

    def test_the_table_stays_the_default(self):
        self.assertEqual(tesmadil.to_traditional("头发系统"), "頭發係統")
        self.assertEqual(tesmadil.to_traditional("头发系统", phrases=True), "頭髮系統")
        converter = tesmadil.Converter()
        self.assertEqual((converter.phrases, converter.region, converter.words), (False, None, ()))
        self.assertFalse(converter.region_words)

    def test_the_users_words_win(self):
        converter = tesmadil.Converter(phrases=True, words=[("鼠标", "滑鼠"), ["头发", "頭发"]])
        self.assertEqual(converter.convert("鼠标和头发"), "滑鼠和頭发")
        self.assertEqual(converter.words, (("鼠标", "滑鼠"), ("头发", "頭发")))
        back = tesmadil.Converter(to="simplified", phrases=True, words=converter.words)
        self.assertEqual(back.convert("滑鼠"), "鼠标")

    def test_settings_that_cannot_be_met_are_refused(self):
        cases = [
            (dict(region="tw"), ValueError),  # as the converter's --region, only with words
            (dict(words=[("鼠标", "滑鼠")]), ValueError),
            (dict(phrases=True, region="cn"), ValueError),
            (dict(phrases=True, region=b"tw"), TypeError),
            (dict(phrases=True, words=[("mouse", "滑鼠")]), ValueError),
            (dict(phrases=True, words=[("鼠标", "")]), ValueError),
            (dict(phrases=True, words=["鼠标"]), TypeError),
            (dict(phrases=True, words=[("鼠标", b"x")]), TypeError),
            (dict(phrases=1), TypeError),
            # As the converter's --region-words, only with words and a region.
            (dict(region_words=True), ValueError),
            (dict(phrases=True, region_words=True), ValueError),
            (dict(region="tw", region_words=True), ValueError),
            (dict(phrases=True, region="tw", region_words=1), TypeError),
        ]
        for settings, error in cases:
            with self.subTest(settings=settings):
                with self.assertRaises(error):
                    tesmadil.Converter(**settings)
                with self.assertRaises(error):
                    tesmadil.to_traditional("鼠标", **settings)

    def test_uncertain_characters_by_place(self):
        converter = tesmadil.Converter(phrases=True, encoding="auto")
        # In a str, the index of the character; in bytes, the byte offset.
        self.assertEqual(converter.uncertain("ab发\n头发 𠀀发"),
                         [tesmadil.Uncertain(2, "发", "發", ("髮",)), tesmadil.Uncertain(8, "发", "發", ("髮",))])
        self.assertEqual([u.offset for u in converter.uncertain("ab发\n头发 𠀀发".encode())], [2, 17])
        gbk = tesmadil.Converter(phrases=True)
        self.assertEqual([u.offset for u in gbk.uncertain("发 发".encode("gbk"))], [0, 3])
        with self.assertRaises(tesmadil.ConversionError):
            gbk.uncertain(b"\xb7\xa2\x81")
        with self.assertRaises(ValueError):
            tesmadil.Converter().uncertain("发")

    def test_equal_settings_pickle_and_compare(self):
        converter = tesmadil.Converter(to="traditional", phrases=True, region="hk", words=[("鼠标", "滑鼠")])
        for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
            again = pickle.loads(pickle.dumps(converter, protocol=protocol))
            self.assertEqual(again, converter)
            self.assertEqual(hash(again), hash(converter))
            self.assertEqual(again.convert("鼠标和台湾"), "滑鼠和台灣")
        self.assertNotEqual(converter, tesmadil.Converter(phrases=True, region="hk"))
        self.assertNotEqual(tesmadil.Converter(phrases=True), tesmadil.Converter())
        self.assertEqual(repr(converter), "tesmadil.Converter(to='traditional', annotate=False, encoding='gbk', "
                                          "phrases=True, region='hk', words=[('鼠标', '滑鼠')])")
        taiwan = tesmadil.Converter(phrases=True, region="tw", region_words=True, encoding="utf-8")
        for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
            again = pickle.loads(pickle.dumps(taiwan, protocol=protocol))
            self.assertEqual(again, taiwan)
            self.assertEqual(hash(again), hash(taiwan))
            self.assertTrue(again.region_words)
            self.assertEqual(again.convert("软件"), "軟體")
        self.assertNotEqual(taiwan, tesmadil.Converter(phrases=True, region="tw", encoding="utf-8"))
        self.assertEqual(repr(taiwan), "tesmadil.Converter(to='traditional', annotate=False, encoding='utf-8', "
                                       "phrases=True, region='tw', region_words=True)")
        self.assertEqual(eval(repr(taiwan), {"tesmadil": tesmadil}), taiwan)

    def test_real_text_as_the_converter_converts_it(self):
        # Debian's Chinese manual pages, cut at seeded places, beside tesmadil-convert --phrases
        # --report-uncertain on the same bytes: the same result and the same characters.
        import gzip
        import os
        import random
        program = os.environ.get("TESMADIL_CONVERT")
        if not program:
            self.skipTest("TESMADIL_CONVERT names no converter (ctest sets it)")
        pages = sorted(pathlib.Path("/usr/share/man/zh_CN").rglob("*.gz"))
        self.assertGreater(len(pages), 100, "install manpages-zh (scripts/install-deps.sh)")
        rng = random.Random(20261217)
        settings = [("traditional", None, False, "utf-8", False), ("traditional", "tw", False, "gb18030", False),
                    ("traditional", "hk", True, "utf-16-le", False), ("simplified", None, False, "utf-8", False),
                    ("traditional", "tw", False, "utf-8", True), ("simplified", "tw", True, "gb18030", True)]
        for round in range(18):
            to, region, annotate, encoding, region_words = settings[round % len(settings)]
            page = gzip.decompress(rng.choice(pages).read_bytes()).decode("utf-8", "replace")
            if to == "simplified":
                page = tesmadil.to_traditional(page, phrases=True)
            start = rng.randrange(len(page))
            text = page[start:start + rng.randrange(1000, 5000)]
            arguments = [program, "--phrases", "--report-uncertain", "-e", encoding, "-t", to]
            arguments += ["--region=" + region] if region else []
            arguments += ["-a"] if annotate else []
            arguments += ["--region-words"] if region_words else []
            data = text.encode(encoding)
            command = subprocess.run(arguments, input=data, capture_output=True, check=True)
            converter = tesmadil.Converter(to=to, phrases=True, region=region, annotate=annotate,
                                           encoding=encoding, region_words=region_words)
            with self.subTest(round=round):
                self.assertEqual(converter.convert(data), command.stdout)
                mark = b"\xff\xfe" if encoding == "utf-16-le" else b""
                self.assertEqual(converter.convert(text).encode(encoding), command.stdout[len(mark):])
                lines = []
                for u in converter.uncertain(text):
                    before = text[:u.offset]
                    column = u.offset - (before.rfind("\n") + 1) + 1
                    lines.append(f"-:{before.count(chr(10)) + 1}:{column}: {u.character} -> {u.chosen} "
                                 f"(also {' '.join(u.others)})\n")
                self.assertEqual("".join(lines), command.stderr.decode())


class TypeStubs(unittest.TestCase):
    def test_stubs_name_what_the_package_has(self):
        package = pathlib.Path(tesmadil.__file__).parent
        self.assertTrue((package / "py.typed").exists())
        stub = ast.parse((package / "__init__.pyi").read_text())
        names = {node.name for node in stub.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
        self.assertEqual(names, set(tesmadil.__all__) - {"__version__"})
        methods = {node.name for node in next(n for n in stub.body if getattr(n, "name", "") == "Converter").body
                   if isinstance(node, ast.FunctionDef)}
        self.assertTrue(all(hasattr(tesmadil.Converter, name) for name in methods), methods)
        # __all__ spelt out, as stubtest needs it.
        spelt = next(node.value for node in stub.body if isinstance(node, ast.Assign)
                     and node.targets[0].id == "__all__")
        self.assertEqual(ast.literal_eval(spelt), tesmadil.__all__)

    def test_stubtest_finds_the_stubs_true(self):
        # mypy's stubtest, against the module as built: every name, argument and default.
        import importlib.util
        import subprocess
        import sys
        if importlib.util.find_spec("mypy") is None:
            self.skipTest("mypy is not installed (scripts/install-deps.sh installs it)")
        allowlist = pathlib.Path(__file__).with_name("stubtest-allowlist.txt")
        checked = subprocess.run([sys.executable, "-m", "mypy.stubtest", "tesmadil",
                                  "--allowlist", str(allowlist)], capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)


if __name__ == "__main__":
    unittest.main()
