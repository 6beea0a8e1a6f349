"""Chinese text between simplified and traditional characters, with Tesmadil's table of 2,553
character pairs, exactly as the Tesmadil program converts.

    >>> import tesmadil
    >>> tesmadil.to_traditional("简体中文")
    '簡體中文'
    >>> converter = tesmadil.Converter(to="simplified")
    >>> converter.convert_many(["國家", "乾隆"])
    ['国家', '干隆']
"""
from ._tesmadil import ConversionError, Converter, __version__, to_simplified, to_traditional

__all__ = ["ConversionError", "Converter", "to_simplified", "to_traditional", "__version__"]
