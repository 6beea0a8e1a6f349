"""Chinese text between simplified and traditional characters, with Tesmadil's table of 2,553
character pairs, exactly as the Tesmadil program converts.

    >>> import tesmadil
    >>> tesmadil.to_traditional("简体中文")
    '簡體中文'
    >>> converter = tesmadil.Converter(to="simplified")
    >>> converter.convert_many(["國家", "乾隆"])
    ['国家', '干隆']
    >>> tesmadil.to_traditional("他的头发", phrases=True)   # by words
    '他的頭髮'
"""
from ._tesmadil import ConversionError, Converter, Uncertain, __version__, to_simplified, to_traditional

__all__ = ["ConversionError", "Converter", "Uncertain", "to_simplified", "to_traditional", "__version__"]
