#!/usr/bin/python3
"""Builds the client's boot from the sample data: the app as a phone holds it and a patch
server's files one patch ahead of it.

usage: make_boot_package.py <samples folder> <out folder> <patch server port> [<pacer port>]
With a pacer port, nginx hands the patch packages over from samples/tools/patch_pacer.py
there; without, it sends them at a limited rate itself.

Writes into <out>:
  assets/   the app package's assets folder (the samples' Data, StartupRes with the
            start-up configuration, language texts and pictures, the update
            configuration and the version record of 1.0.0.0 under Update/, and
            Python/Python.zip)
  app.apk   the same files as a zip under "assets/", for the first-run copy
  www/      the patch server's root: update/Update.scp (newest resources 1.0.0.1),
            update/PatchList.scp and the patch 1.0.0.0 -> 1.0.0.1 under every device
            name, which brings Data/Configs/BootPatch.txt and Data/Pic/boot_patch.png
  nginx.conf  nginx serving www/ on 127.0.0.1:<port>, the patch paced (by the pacer or
            at a limited rate) so that the loading screen shows its progress
"""
import hashlib
import io
import os
import random
import shutil
import struct
import sys
import zipfile
import zlib

OLD, NEW = "1.0.0.0", "1.0.0.1"
DEVICE_NAMES = ("PVR", "ATI", "ETC1", "DX")


def png(w, h, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def startup_pictures():
    # Plain colours the boot test looks for: the company logo blue on white, the loading
    # background dark green, the progress fill orange, the box frame grey-blue.
    def framed(fill, edge):
        return lambda w, h: (lambda x, y: edge if x < 3 or y < 3 or x >= w - 3 or y >= h - 3 else fill)

    def sheet(x, y):  # four frames of a turning bar, 32 x 32 each
        cx, cy = x % 32 - 16, y - 16
        frame = x // 32
        on = [abs(cy) < 3, abs(cx - cy) < 3, abs(cx) < 3, abs(cx + cy) < 3][frame] and cx * cx + cy * cy < 196
        return (250, 230, 120, 255) if on else (0, 0, 0, 0)

    return {
        "company_logo.png": (240, 120, framed((30, 80, 200, 255), (20, 40, 120, 255))(240, 120)),
        "bg.png": (96, 64, lambda x, y: (20, 70 + y // 4, 40, 255)),
        "Logo.png": (320, 80, framed((200, 160, 40, 255), (120, 90, 20, 255))(320, 80)),
        "ProgressBg.png": (500, 28, framed((30, 30, 30, 255), (200, 200, 200, 255))(500, 28)),
        "ProgressFg.png": (488, 16, lambda x, y: (250, 140, 30, 255)),
        "FrameBg.png": (204, 131, framed((60, 70, 100, 240), (180, 190, 220, 255))(204, 131)),
        "Button.png": (120, 40, framed((70, 120, 70, 255), (200, 230, 200, 255))(120, 40)),
        "tip_road.png": (420, 44, framed((90, 50, 130, 230), (220, 200, 250, 255))(420, 44)),
        "tip_market.png": (420, 44, framed((40, 100, 130, 230), (200, 240, 250, 255))(420, 44)),
        "loadingEffect.png": (128, 32, sheet),
        "firstStartEffect.png": (128, 32, sheet),
    }


def nginx_quote(path):
    """A path as one nginx word, whatever spaces or quotes it holds."""
    return '"' + path.replace("\\", "\\\\").replace('"', '\\"') + '"'


def startup_config(port):
    keys = [
        ("DefCfgURL", "update/Update.scp"), ("ServerList", "127.0.0.1:%d" % port), ("IsCheckHttpSpeed", "0"),
        ("IsCheckUpdate", "1"), ("IsCopyData", "1"), ("CompanyLogoAppearSpeed", "25"),
        ("CompanyLogoDisAppearSpeed", "25"), ("CompanyLogoLastTime", "300"), ("ShowUpdateContext", "1"),
        ("LogoPosAlign", "1"), ("LogoPosOffsetX", "0"), ("LogoPosOffsetY", "60"), ("LoadingEffectFrameX", "4"),
        ("LoadingEffectFrameY", "1"), ("LoadingEffectFrameTime", "80"), ("LoadingEffectOffsetX", "-20"),
        ("LoadingEffectOffsetY", "-20"), ("FirstStartGameEffectFrameX", "4"), ("FirstStartGameEffectFrameY", "1"),
        ("FirstStartGameEffectFrameTime", "80"), ("ProgressOffsetY", "80"),
        ("TipsPicGroup", "StartupRes/tip_road.png, StartupRes/tip_market.png"), ("TipsChangeInterval", "700"),
        ("TipsMoveSpeed", "120"), ("TipsAlphaSpeed", "50"), ("TipsPicOffsetY", "-130"),
    ]
    return "Object GameConfig = 1\n{\n" + "".join(" %s = %s\n" % kv for kv in keys) + "}\n"


LANGUAGE = {
    "Confirm": "OK", "Yes": "Yes", "No": "No", "InitGame": "init game, please wait a moment",
    "BeginDownLoad": "Download", "CancelDownLoad": "Cancel", "LargeDown": "Please wait for downloading a large file",
    "StartUpdate": "Checking for updates", "BeginDownUpdateCfg": "Downloading the update list",
    "DownUpdateCfgFail": "The update server cannot be reached. Please try again later.",
    "DownPatchListFail": "The patch list cannot be downloaded.", "DownPatchFail": "Patch %s cannot be downloaded.",
    "ExtractPackageFail": "Patch %s cannot be unpacked.", "ExtractFile": "Unpacking",
    "DownAndApplyPatchs": "Downloading the patch", "ExtractPackage": "Applying the patch",
    "DeletePackage": "Removing %s", "PreFinishApplyPatch": "Recording %s", "FinishApplyPatch": "Patch applied",
    "VerNumError": "The patch list does not fit this version.", "ReinstallAndTryAgain": "Please reinstall the app.",
    "LoadLocalResVerFail": "The version record cannot be read.", "CheckResource": "Checking the resources",
    "LoadLocalResVer": "Reading the version record", "LoadUpdateCfg": "Reading the update list",
    "LoadPatchConfig": "Reading the patch list", "DownPatchCfg": "Downloading the patch list",
    "BeginDownload": "Downloading ", "Downing": "%s at %s", "EndDownload": "Downloaded ",
}


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    samples, out, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    pacer = int(sys.argv[4]) if len(sys.argv) == 5 else 0  # 0: none
    assets, www = os.path.join(out, "assets"), os.path.join(out, "www")
    for d in (assets, www):
        shutil.rmtree(d, ignore_errors=True)
    shutil.copytree(os.path.join(samples, "Data"), os.path.join(assets, "Data"))
    for name, (w, h, pixel) in startup_pictures().items():
        write(os.path.join(assets, "StartupRes", name), png(w, h, pixel))
    write(os.path.join(assets, "StartupRes", "Config.scp"), startup_config(port))
    lang = "".join("  %s = %s\n" % kv for kv in LANGUAGE.items())
    write(os.path.join(assets, "StartupRes", "LangRes.scp"),
          "Object Language = 1\n{\n Object zh_cn = 2\n {\n" + lang + " }\n}\n")
    # The update configuration the app was built with; the first update replaces it.
    write(os.path.join(assets, "Update", "Update.scp"), "Object UpdateConfig = 1\n{\n NewestAppVer = 1.0.0.0\n"
          " NewestResVer = %s\n NewestAppURL = \n PatchInfoURL = update/PatchList.scp\n}\n" % OLD)
    write(os.path.join(assets, "Update", "Version.scp"), "Object LocalVersion = 1\n{\n LocalResVersion = %s\n"
          " LocalResLastCopyTheAppVersion = %s\n}\n" % (OLD, OLD))
    library = io.BytesIO()
    with zipfile.ZipFile(library, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("Python/README.txt", "The app's Python library; the host embeds the system's Python.\n")
    write(os.path.join(assets, "Python", "Python.zip"), library.getvalue())

    with zipfile.ZipFile(os.path.join(out, "app.apk"), "w", zipfile.ZIP_DEFLATED) as apk:
        for folder, _, files in os.walk(assets):
            for f in sorted(files):
                path = os.path.join(folder, f)
                apk.write(path, "assets/" + os.path.relpath(path, assets).replace(os.sep, "/"))

    # The patch: a note naming its version and a picture heavy enough (noise does not
    # compress) to show its download under way: the pacer holds back its second half
    # until the host saved that frame; at nginx's own rate it sends a second's worth at
    # once (12 KB of the 31 KB) and the rest over more than a second.
    patch = io.BytesIO()
    noise = random.Random(1).randbytes(96 * 96 * 4)
    with zipfile.ZipFile(patch, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("Data/Configs/BootPatch.txt", "resources patched from %s to %s\n" % (OLD, NEW))
        z.writestr("Data/Pic/boot_patch.png", png(96, 96, lambda x, y: tuple(noise[(y * 96 + x) * 4:][:3]) + (255,)))
    digest = hashlib.md5(patch.getvalue()).hexdigest().upper()
    for device in DEVICE_NAMES:
        write(os.path.join(www, "update", "patch_%s_ANDROID_%s.zip" % (NEW, device)), patch.getvalue())
    write(os.path.join(www, "update", "Update.scp"), "Object UpdateConfig = 1\n{\n NewestAppVer = 1.0.0.0\n"
          " NewestResVer = %s\n NewestAppURL = \n PatchInfoURL = update/PatchList.scp\n}\n" % NEW)
    write(os.path.join(www, "update", "PatchList.scp"), "Object PatchConfig = 1\n{\n Object Patch = 2\n {\n"
          "  VerFrom = %s\n  VerTo = %s\n  URL = update/patch_%s.zip\n  FileMD5 = %s\n }\n}\n" % (OLD, NEW, NEW, digest))

    run = os.path.abspath(os.path.join(out, "nginx"))
    os.makedirs(run, exist_ok=True)
    root = nginx_quote(os.path.abspath(www))
    zip_rule = ("proxy_pass http://127.0.0.1:%d; proxy_buffering off;" % pacer) if pacer else "limit_rate 12k;"
    pid, errors, access = (nginx_quote(os.path.join(run, n)) for n in ("nginx.pid", "error.log", "access.log"))
    body, proxy, fastcgi, uwsgi, scgi = (nginx_quote(os.path.join(run, n))
                                         for n in ("body", "proxy", "fastcgi", "uwsgi", "scgi"))
    write(os.path.join(out, "nginx.conf"), f"""daemon off;
master_process off;
worker_processes 1;
pid {pid};
error_log {errors};
events {{ worker_connections 64; }}
http {{
  access_log {access};
  client_body_temp_path {body};
  proxy_temp_path {proxy};
  fastcgi_temp_path {fastcgi};
  uwsgi_temp_path {uwsgi};
  scgi_temp_path {scgi};
  default_type application/octet-stream;
  server {{
    listen 127.0.0.1:{port};
    root {root};
    location ~ \\.zip$ {{ {zip_rule} }}
  }}
}}
""")
    print("%s %s" % (NEW, digest))


if __name__ == "__main__":
    main()
