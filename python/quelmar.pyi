"""Quelmar from Python: the equilibrium helices of an elastic rod and their stability."""

import os
from typing import Callable, Dict, Literal, Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

FloatArray = npt.NDArray[np.float64]
ArrayLike = npt.ArrayLike
Parametrization = Literal["hyperboloid", "mu1-mu2"]
Method = Literal["certified", "integrate"]
PathLike = Union[str, "os.PathLike[str]"]
Options = Dict[str, float]

FIELD_NAMES: Tuple[str, ...]
PARAMETRIZATIONS: Tuple[str, ...]
DEFAULT_OPTIONS: Options

class Rod:
    """A uniform, inextensible, unshearable elastic rod with a linear constitutive law."""

    def __init__(self, K: ArrayLike, u_hat: ArrayLike, v_hat: ArrayLike) -> None: ...
    @staticmethod
    def default(parametrization: Parametrization = "hyperboloid") -> Rod: ...
    @property
    def K(self) -> FloatArray: ...
    @property
    def u_hat(self) -> FloatArray: ...
    @property
    def v_hat(self) -> FloatArray: ...

class Helix:
    """One equilibrium helix of a solution set's rod."""

    @property
    def u(self) -> FloatArray: ...
    @property
    def m(self) -> FloatArray: ...
    @property
    def n(self) -> FloatArray: ...
    @property
    def critical_length(self) -> float: ...
    @property
    def values(self) -> Dict[str, float]: ...
    def compute_critical_length(
        self,
        method: Method = "certified",
        *,
        ivp_accuracy: float = 1e-10,
        zero_margin: float = 1e-10,
        max_length: float = 200.0,
        max_det: float = 1e60,
    ) -> float: ...
    def sample(self, length: float, count: int = 200) -> Tuple[FloatArray, FloatArray]: ...

class SolutionSet:
    """The equilibrium helices of a rod sampled on a mesh, with 22 data fields per node."""

    def __init__(
        self,
        rod: Optional[Rod] = None,
        parametrization: Parametrization = "hyperboloid",
        ranges: Optional[Tuple[Tuple[float, float], Tuple[float, float]]] = None,
        mesh: Tuple[int, int] = (100, 100),
    ) -> None: ...
    @property
    def parametrization(self) -> str: ...
    @property
    def rod(self) -> Rod: ...
    @property
    def ranges(self) -> Tuple[Tuple[float, float], Tuple[float, float]]: ...
    @property
    def mesh(self) -> Tuple[int, int]: ...
    @property
    def shape(self) -> Tuple[int, int]: ...
    @property
    def surface_type(self) -> Optional[str]: ...
    @property
    def mesh_correct(self) -> bool: ...
    @property
    def closed(self) -> Tuple[bool, bool]: ...
    @property
    def parameters(self) -> Tuple[FloatArray, FloatArray]: ...
    def field(self, name: str) -> FloatArray: ...
    def fields(self) -> Dict[str, FloatArray]: ...
    def critical_lengths(
        self,
        method: Method = "certified",
        threads: Optional[int] = None,
        *,
        ivp_accuracy: float = 1e-10,
        zero_margin: float = 1e-10,
        max_length: float = 200.0,
        max_det: float = 1e60,
        progress: Optional[Callable[[int, int], object]] = None,
    ) -> FloatArray: ...
    def helix(self, i: int, j: int) -> Helix: ...
    def helix_at(self, u: ArrayLike) -> Helix: ...

def read_computation_parameters(path: PathLike) -> Tuple[SolutionSet, Options]: ...
def read_critical_lengths(path: PathLike) -> Tuple[SolutionSet, Options]: ...
def write_computation_parameters(
    path: PathLike,
    solution_set: SolutionSet,
    *,
    ivp_accuracy: float = 1e-10,
    zero_margin: float = 1e-10,
    max_length: float = 200.0,
    max_det: float = 1e60,
) -> None: ...
def write_critical_lengths(
    path: PathLike,
    solution_set: SolutionSet,
    *,
    ivp_accuracy: float = 1e-10,
    zero_margin: float = 1e-10,
    max_length: float = 200.0,
    max_det: float = 1e60,
) -> None: ...
