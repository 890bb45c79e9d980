"""The type stubs beside the module name exactly what the module offers."""

import ast
import os

import quelmar


def stub_names():
    """Top-level names and each class's members declared in quelmar.pyi."""
    path = os.path.join(os.path.dirname(quelmar.__file__), "quelmar.pyi")
    with open(path) as file:
        tree = ast.parse(file.read())
    names = {}
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            names[node.name] = {item.name for item in node.body if isinstance(item, ast.FunctionDef)} - {"__init__"}
        elif isinstance(node, ast.FunctionDef):
            names[node.name] = None
        elif isinstance(node, ast.AnnAssign):
            names[node.target.id] = None
    return names


def test_the_stubs_declare_every_public_name_and_member():
    declared = stub_names()
    offered = {name for name in dir(quelmar) if not name.startswith("_")}
    assert offered == set(declared)
    for name, members in declared.items():
        if members is not None:
            public = {member for member in dir(getattr(quelmar, name)) if not member.startswith("_")}
            assert public == members, name
