from typing import Iterable, Literal, Optional, Union, overload

_BytesLike = Union[bytes, bytearray, memoryview]
_Target = Literal["traditional", "simplified"]

__version__: str
__all__: list[str]

class ConversionError(ValueError):
    """A text not valid in its encoding, or whose result that encoding cannot hold."""

    offset: int
    index: Optional[int]

class Converter:
    def __init__(self, to: _Target = "traditional", annotate: bool = False,
                 encoding: str = "auto") -> None: ...
    @property
    def to(self) -> _Target: ...
    @property
    def annotate(self) -> bool: ...
    @property
    def encoding(self) -> str: ...
    @overload
    def convert(self, text: str) -> str: ...
    @overload
    def convert(self, text: _BytesLike) -> bytes: ...
    def convert_many(self, texts: Iterable[Union[str, _BytesLike]]) -> list[Union[str, bytes]]: ...

@overload
def to_traditional(text: str, *, annotate: bool = False, encoding: str = "gbk") -> str: ...
@overload
def to_traditional(text: _BytesLike, *, annotate: bool = False, encoding: str = "gbk") -> bytes: ...
@overload
def to_simplified(text: str, *, annotate: bool = False, encoding: str = "gbk") -> str: ...
@overload
def to_simplified(text: _BytesLike, *, annotate: bool = False, encoding: str = "gbk") -> bytes: ...
