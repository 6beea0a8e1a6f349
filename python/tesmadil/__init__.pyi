from typing import Iterable, Literal, NamedTuple, Optional, Sequence, Union, overload

_BytesLike = Union[bytes, bytearray, memoryview]
_Target = Literal["traditional", "simplified"]
_Region = Optional[Literal["tw", "hk"]]
_Words = Optional[Iterable[Sequence[str]]]

__version__: str
__all__ = ["ConversionError", "Converter", "Uncertain", "to_simplified", "to_traditional", "__version__"]

class ConversionError(ValueError):
    """A text not valid in its encoding, or whose result that encoding cannot hold."""

    offset: int
    index: Optional[int]

class Uncertain(NamedTuple):
    """A character of several forms that no word decided, in a conversion by words."""

    offset: int
    character: str
    chosen: str
    others: tuple[str, ...]

class Converter:
    def __init__(self, to: _Target = "traditional", annotate: bool = False,
                 encoding: str = "gbk", mark: bool = True, phrases: bool = False,
                 region: _Region = None, words: _Words = None,
                 region_words: bool = False) -> None: ...
    @property
    def to(self) -> _Target: ...
    @property
    def annotate(self) -> bool: ...
    @property
    def encoding(self) -> str: ...
    @property
    def mark(self) -> bool: ...
    @property
    def phrases(self) -> bool: ...
    @property
    def region(self) -> _Region: ...
    @property
    def region_words(self) -> bool: ...
    @property
    def words(self) -> tuple[tuple[str, str], ...]: ...
    @overload
    def convert(self, text: str) -> str: ...
    @overload
    def convert(self, text: _BytesLike) -> bytes: ...
    def convert_many(self, texts: Iterable[Union[str, _BytesLike]], *,
                     threads: int = 1) -> list[Union[str, bytes]]: ...
    def uncertain(self, text: Union[str, _BytesLike]) -> list[Uncertain]: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

@overload
def to_traditional(text: str, *, annotate: bool = False, encoding: str = "gbk",
                   mark: bool = True, phrases: bool = False, region: _Region = None,
                   words: _Words = None, region_words: bool = False) -> str: ...
@overload
def to_traditional(text: _BytesLike, *, annotate: bool = False, encoding: str = "gbk",
                   mark: bool = True, phrases: bool = False, region: _Region = None,
                   words: _Words = None, region_words: bool = False) -> bytes: ...
@overload
def to_simplified(text: str, *, annotate: bool = False, encoding: str = "gbk",
                  mark: bool = True, phrases: bool = False, region: _Region = None,
                  words: _Words = None, region_words: bool = False) -> str: ...
@overload
def to_simplified(text: _BytesLike, *, annotate: bool = False, encoding: str = "gbk",
                  mark: bool = True, phrases: bool = False, region: _Region = None,
                  words: _Words = None, region_words: bool = False) -> bytes: ...
