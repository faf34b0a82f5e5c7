#!/usr/bin/env python3
"""Writes the seeds of fuzz_qeb_xrm_bundler_project: small bundler project
documents in the XML object stream form zarns_bundles --live writes (only
the fields that matter; the reader keeps the defaults of the others)."""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "bundler_project")


def node(cls, ident, fields, children=()):
    text = "    <%s id='id-%d'>\n" % (cls, ident)
    for name, value in fields:
        text += "      <%s>%s</%s>\n" % (name, value, name)
    for child in children:
        text += "      <Children href='id-%d'/>\n" % child
    return text + "    </%s>\n" % cls


def document(objects):
    return "<?xml version='1.0' ?>\n<qebArchive>\n  <qebObjects>\n" + "".join(objects) + "  </qebObjects>\n</qebArchive>\n"


SETTINGS = node("XBundlerProjectSettings", 1, [("SKUNames", "FullGamePC"),
                                                ("ProjectRootPath", "/nonexistent-fuzz-root/"),
                                                ("BundlesTargetPaths", "Bundles")])
ACTIVE = "<![CDATA[\nAQAAAA==AQ==]]>"


def mesh(ident, name, bundle):
    return node("XBundleMeshResource", ident, [("OutputGraphSetPath", name), ("Type", "3"),
                                                ("ResourceName", name), ("BundleIndex", str(bundle)),
                                                ("ActiveFlag", ACTIVE)])


SEEDS = {
    "settings_only.xbd": document([node("XBundleNode", 0, [("ResourceName", "Zarns")], [1]), SETTINGS]),
    "one_mesh.xbd": document([node("XBundleNode", 0, [("ResourceName", "Zarns")], [1, 2]), SETTINGS,
                              mesh(2, "Zarn", 1)]),
    "stray_and_unsafe.xbd": document([node("XBundleNode", 0, [("ResourceName", "Zarns")], [1, 2, 3]), SETTINGS,
                                      mesh(2, "Stray", 9), mesh(3, "..", 1)]),
    "cycle.xbd": document([node("XBundleNode", 0, [("ResourceName", "Zarns")], [1, 2]), SETTINGS,
                           node("XBundleNode", 2, [("ResourceName", "Loop")], [0])]),
    "wrong_root.xbd": document([SETTINGS.replace("id-1", "id-0")]),
    "environment.xbd": document([node("XBundleNode", 0, [("ResourceName", "Zarns")], [1]),
                                 SETTINGS.replace("<SKUNames>", "<ProjectEnvironmentVariable>HOME"
                                                  "</ProjectEnvironmentVariable>\n      <SKUNames>")]),
}

os.makedirs(HERE, exist_ok=True)
for name, text in SEEDS.items():
    with open(os.path.join(HERE, name), "w") as f:
        f.write(text)
