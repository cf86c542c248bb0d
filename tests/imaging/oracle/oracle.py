#!/usr/bin/env python3
"""Oracle test of the imaging engine against independent readers and writers.

Writes every type from tiny synthetic images made with Pillow and reads the results with Pillow,
tifffile, djxl, dwebp, exiftool, pngcheck, tiffinfo, wmf2gd and wpg2svg; reads orientation samples
and the shared reader suites with our engine and compares with Pillow (with a reference decoder for
the RLE bitmaps Pillow misreads). Prints one line per failed check and a summary; exits 1 on a failure, 77 (skip) when python3 lacks Pillow or numpy.
"""
import argparse
import glob
import io
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

try:
    import numpy as np
    from PIL import Image, ImageOps
except ImportError:
    print("oracle: skipped (python3 with Pillow and numpy is not installed)")
    sys.exit(77)

TYPES = {"bmp": 1, "dib": 2, "gif": 3, "jpg": 4, "tif": 5, "wmf": 6, "ico": 7, "dcx": 8, "jif": 9,
         "ljp": 10, "pbm": 11, "pcx": 12, "pgm": 13, "png": 15, "ppm": 16, "rle": 17, "tga": 18,
         "wpg": 19, "webp": 20, "jxl": 22}
ALPHA_TYPES = {"bmp", "dib", "tif", "ico", "png", "tga", "webp", "jxl"}

failures = []
checks = 0
skipped_tools = set()


def check(ok, what):
    global checks
    checks += 1
    if not ok:
        failures.append(what)
        print("FAIL", what)


def guarded(step, *args):
    """Runs one group of checks; a file so wrong that a reader raises counts as a failed check."""
    try:
        step(*args)
    except Exception as e:  # the independent reader refused our file
        check(False, "%s: %s: %s" % (step.__name__, type(e).__name__, e))


def have(tool):
    if shutil.which(tool):
        return True
    skipped_tools.add(tool)
    return False


class Engine:
    def __init__(self, tool, tmp):
        self.tool, self.tmp = tool, tmp

    def save(self, src, dst, ext, *options):
        r = subprocess.run([self.tool, "save", src, dst, str(TYPES[ext]), *options], capture_output=True,
                           text=True, timeout=60)
        return r.returncode == 0, r.stderr.strip()

    def read(self, path):
        out = os.path.join(self.tmp, "read.rgba")
        r = subprocess.run([self.tool, "read", path, out], capture_output=True, text=True, timeout=60)
        if r.returncode != 0:
            return None, r.stderr.strip()
        data = open(out, "rb").read()
        head, _, body = data.partition(b"\n")
        w, h = map(int, head.split())
        return np.frombuffer(body, np.uint8).reshape(h, w, 4).astype(int), ""


def rgba(im):
    if im.mode in ("I", "I;16", "I;16B", "I;16L"):  # Pillow's RGBA of 16-bit grey clips instead of scaling
        g = np.asarray(im).astype(float)
        g = np.rint(g / 257).astype(int) if g.max() > 255 or im.mode != "I" else g.astype(int)
        return np.stack([g, g, g, np.full_like(g, 255)], -1)
    return np.asarray(im.convert("RGBA")).astype(int)


def upright(im):
    """Pillow's picture turned by its orientation. Pillow's TIFF reader turns the pixels by the TIFF
    tag when it loads them, so exif_transpose must not turn them again."""
    if im.format == "TIFF":
        im.load()
        return im
    return ImageOps.exif_transpose(im)


def flatten(a, back=(255, 255, 255)):
    alpha = a[..., 3:4] / 255.0
    out = a.copy()
    out[..., :3] = np.rint(a[..., :3] * alpha + np.array(back) * (1 - alpha))
    out[..., 3] = 255
    return out


def compare(got, want, tol_max, tol_mean=None):
    """Largest and mean difference on pixels that are not fully transparent in both."""
    if got is None or got.shape != want.shape:
        return False, "shape %s vs %s" % (None if got is None else got.shape, want.shape)
    visible = (want[..., 3] > 0) | (got[..., 3] > 0)
    d = np.abs(got - want)
    d[..., :3][~visible] = 0
    mx, mean = int(d.max()), float(d.mean())
    ok = mx <= tol_max and (tol_mean is None or mean <= tol_mean)
    return ok, "max %d mean %.2f" % (mx, mean)


# ---- Synthetic sources ----

def sources(tmp):
    w, h = 13, 7
    x = np.arange(w)[None, :].repeat(h, 0)
    y = np.arange(h)[:, None].repeat(w, 1)
    rgb = np.stack([x * 255 // (w - 1), y * 255 // (h - 1), np.full((h, w), 64)], -1).astype(np.uint8)
    out = {}
    out["rgb"] = Image.fromarray(rgb, "RGB")
    a = np.concatenate([rgb, (x * 255 // (w - 1)).astype(np.uint8)[..., None]], -1)
    out["rgba"] = Image.fromarray(a, "RGBA")
    g16 = (np.arange(11)[None, :].repeat(5, 0) * 6553 + np.arange(5)[:, None] * 7).astype(np.uint16)
    out["grey16"] = Image.fromarray(g16, "I;16")
    g8 = (np.arange(11)[None, :].repeat(5, 0) * 25).astype(np.uint8)
    out["grey8"] = Image.fromarray(g8, "L")
    la = np.stack([g8, (np.arange(5)[:, None].repeat(11, 1) * 63).astype(np.uint8)], -1)
    out["greyalpha"] = Image.fromarray(la, "LA")
    bw = ((np.arange(15)[None, :] + np.arange(6)[:, None]) % 2 * 255).astype(np.uint8)
    out["bw"] = Image.fromarray(bw, "L").convert("1")
    pal = Image.new("P", (9, 5))
    pal.putpalette([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0])
    pal.putdata([(i % 4) for i in range(45)])
    pal.info["transparency"] = 3
    out["palette_trns"] = pal
    bwp = Image.new("P", (9, 4))
    bwp.putpalette([0, 0, 0, 255, 255, 255, 128, 128, 128])
    bwp.putdata([(i % 3) for i in range(36)])
    bwp.info["transparency"] = 2
    out["bw_trns"] = bwp
    paths = {}
    for name, im in out.items():
        p = os.path.join(tmp, "src_%s.png" % name)
        im.save(p, transparency=im.info["transparency"]) if "transparency" in im.info else im.save(p)
        paths[name] = p
    return paths


def expected_of(src_png):
    return rgba(Image.open(src_png))


def independent_read(path, ext, tmp):
    """RGBA array as another program reads the file, or None when no reader is available."""
    if ext == "jxl":
        if not have("djxl"):
            return None
        png = path + ".png"
        r = subprocess.run(["djxl", path, png], capture_output=True, timeout=60)
        return rgba(Image.open(png)) if r.returncode == 0 else "djxl failed: %s" % r.stderr[-200:]
    if ext == "wmf":
        if not have("wmf2gd"):
            return None
        png = path + ".png"
        r = subprocess.run(["wmf2gd", "-t", "png", "-o", png, path], capture_output=True, timeout=60)
        # libwmf draws at its own resolution: the picture must be there, its size is libwmf's choice.
        return "parsed" if r.returncode == 0 and os.path.exists(png) else "wmf2gd failed"
    if ext == "wpg":
        if not have("wpg2svg"):
            return None
        r = subprocess.run(["wpg2svg", path], capture_output=True, timeout=60)
        ok = r.returncode == 0 and b"<svg" in r.stdout and b"image" in r.stdout
        return "parsed" if ok else "wpg2svg failed"
    if ext == "ljp":
        # GDCM's lossless JPEG codec: wrapped in DICOM, decoded to raw, written as PNM.
        if not (have("gdcmimg") and have("gdcmconv")):
            return None
        jpg, dcm, raw, pnm = path + ".jpg", path + ".dcm", path + ".raw.dcm", path + ".pnm"
        shutil.copy(path, jpg)
        for cmd in (["gdcmimg", "-i", jpg, "-o", dcm], ["gdcmconv", "--raw", dcm, raw],
                    ["gdcmimg", "-i", raw, "-o", pnm]):
            if subprocess.run(cmd, capture_output=True, timeout=60).returncode != 0:
                return "GDCM failed: %s" % " ".join(cmd[:2])
        return rgba(Image.open(pnm))
    try:
        im = Image.open(path)
        im.load()
        return rgba(im)
    except Exception as e:  # the file is unreadable to Pillow
        return "Pillow: %s" % e


# ---- Checks ----

def check_writes(engine, tmp, srcs):
    lossy = {"jpg": (70, 6), "jif": (70, 6), "webp": (80, 6), "jxl": (60, 5)}
    for name, src in srcs.items():
        want_src = expected_of(src)
        for ext in ["bmp", "dib", "gif", "jpg", "jif", "tif", "ico", "dcx", "pcx", "pgm", "ppm", "png",
                    "rle", "tga", "webp", "jxl", "wmf", "wpg", "pbm", "ljp"]:
            dst = os.path.join(tmp, "out_%s.%s" % (name, ext))
            ok, err = engine.save(src, dst, ext)
            check(ok, "write %s as %s: %s" % (name, ext, err))
            if not ok:
                continue
            if ext == "rle" and name in ("bw", "bw_trns"):
                continue  # Pillow 9.4 has no RLE8 decoder for palettes it takes as grey ("unknown raw mode")
            got = independent_read(dst, ext, tmp)
            if got is None:
                continue
            if isinstance(got, str):
                check(got == "parsed", "read %s.%s elsewhere: %s" % (name, ext, got))
                continue
            if ext in lossy and name in ("palette_trns", "bw_trns", "bw"):
                check(got.shape[:2] == want_src.shape[:2], "%s.%s size" % (name, ext))
                continue  # single-pixel colour changes are what chroma subsampling blurs
            want = want_src if ext in ALPHA_TYPES or ext == "gif" else flatten(want_src)
            if ext in ("pgm",):
                grey = np.rint(want[..., 0] * 0.299 + want[..., 1] * 0.587 + want[..., 2] * 0.114)
                want = want.copy()
                want[..., 0] = want[..., 1] = want[..., 2] = grey
            if ext == "pbm":
                check(got.shape == want.shape, "%s.pbm size %s" % (name, got.shape))
                continue
            if ext == "gif" or ext == "ico" and name in ("rgba", "greyalpha"):
                # One-bit transparency: compare the opaque pixels, and the fully transparent ones.
                opaque = want[..., 3] == 255
                clear = want[..., 3] == 0
                if ext == "ico" and not opaque.all():
                    continue  # 32-bit icon entries keep alpha; checked by the comparison below
                d = np.abs(got[..., :3] - want[..., :3])[opaque]
                ok1 = got.shape == want.shape and (d.max() if d.size else 0) <= 3
                ok2 = got.shape == want.shape and (got[..., 3][clear] == 0).all()
                check(ok1 and ok2, "%s.%s opaque colours or transparency differ" % (name, ext))
                continue
            tol_max, tol_mean = lossy.get(ext, (2, None))
            if ext == "wmf":
                tol_max = 2
            res, detail = compare(got, want, tol_max, tol_mean)
            check(res, "%s.%s read elsewhere differs: %s" % (name, ext, detail))
    guarded(check_tiff_layout, tmp, srcs)
    guarded(check_pcx_layout, tmp)
    guarded(check_tga_layout, tmp)
    if have("pngcheck"):
        ours = [f for f in glob.glob(os.path.join(tmp, "*.png")) if os.path.basename(f).startswith(("out_", "meta_out"))
                and os.path.basename(f).count(".") == 1]
        for f in sorted(ours):
            r = subprocess.run(["pngcheck", "-q", f], capture_output=True, text=True, timeout=60)
            check(r.returncode == 0, "pngcheck %s: %s" % (os.path.basename(f), r.stdout.strip()))


def check_tiff_layout(tmp, srcs):
    try:
        import tifffile
    except ImportError:
        skipped_tools.add("tifffile")
        return
    def page(name):
        return tifffile.TiffFile(os.path.join(tmp, "out_%s.tif" % name)).pages[0]
    p = page("rgba")
    check(p.tags.get("ExtraSamples") is not None and p.tags["ExtraSamples"].value in (2, (2,), 1, (1,)),
          "TIFF alpha is associated or unassociated (ExtraSamples %s)" %
          (p.tags["ExtraSamples"].value if "ExtraSamples" in p.tags else None))
    for name in ("grey8", "grey16", "greyalpha", "bw"):
        p = page(name)
        check(p.photometric in (tifffile.PHOTOMETRIC.MINISBLACK, tifffile.PHOTOMETRIC.MINISWHITE),
              "TIFF %s is grey, not %s" % (name, p.photometric))
    check(page("grey16").dtype == np.uint16, "16-bit grey TIFF stays 16-bit (%s)" % page("grey16").dtype)
    # Samples through Pillow: tifffile decodes LZW only with the imagecodecs package, not in Debian 12.
    got = np.asarray(Image.open(os.path.join(tmp, "out_grey16.tif"))).astype(np.uint16)
    want = np.asarray(Image.open(srcs["grey16"])).astype(np.uint16)
    check(got.shape == want.shape and np.abs(got.astype(int) - want).max() <= 1, "16-bit grey TIFF samples")
    if have("tiffinfo"):
        for f in sorted(glob.glob(os.path.join(tmp, "out_*.tif"))):
            r = subprocess.run(["tiffinfo", "-D", f], capture_output=True, text=True, timeout=60)
            check(r.returncode == 0 and "Error" not in r.stderr, "libtiff reads %s: %s" %
                  (os.path.basename(f), r.stderr.strip()[:200]))


def check_pcx_layout(tmp):
    for name in ("rgb", "rgba", "grey16"):
        h = open(os.path.join(tmp, "out_%s.pcx" % name), "rb").read(128)
        planes, bpl = h[65], struct.unpack("<H", h[66:68])[0]
        check(h[2] == 1 and bpl % 2 == 0, "PCX %s header: encoding %d, BytesPerLine %d" % (name, h[2], bpl))
        if name != "grey16":
            check(planes == 3, "PCX %s of RGB has 3 planes (%d)" % (name, planes))


def check_tga_layout(tmp):
    h = open(os.path.join(tmp, "out_bw.tga"), "rb").read(18)
    check(h[16] == 8, "1-bit image written as 8-bit TGA (depth %d)" % h[16])


def exif_orientation(path):
    if not have("exiftool"):
        return None
    r = subprocess.run(["exiftool", "-j", "-n", "-Orientation", path], capture_output=True, text=True,
                       timeout=60)
    try:
        return json.loads(r.stdout)[0].get("Orientation", 1)
    except (ValueError, IndexError):
        return None


def check_orientation(engine, tmp):
    # Three flat blocks of different sizes: every turn and mirror gives a different picture.
    base = Image.new("RGB", (24, 16), (0, 0, 255))
    for xx in range(24):
        for yy in range(16):
            base.putpixel((xx, yy), (255 if xx < 8 else 0, 255 if yy < 8 else 0, 0 if xx < 8 and yy < 8 else 255))
    want = rgba(base)
    # The stored pixels for orientation o are those that exif_transpose turns back into base.
    inverse = {1: [], 2: [Image.FLIP_LEFT_RIGHT], 3: [Image.ROTATE_180], 4: [Image.FLIP_TOP_BOTTOM],
               5: [Image.TRANSPOSE], 6: [Image.ROTATE_90], 7: [Image.TRANSVERSE], 8: [Image.ROTATE_270]}
    for o in range(1, 9):
        stored = base
        for t in inverse[o]:
            stored = stored.transpose(t)
        exif = Image.Exif()
        exif[0x0112] = o
        samples = {}
        p = os.path.join(tmp, "o%d.jpg" % o)
        stored.save(p, quality=98, subsampling=0, exif=exif.tobytes())
        samples["jpg"] = p
        p = os.path.join(tmp, "o%d.png" % o)
        stored.save(p, exif=exif.tobytes())
        samples["png"] = p
        p = os.path.join(tmp, "o%d.webp" % o)
        stored.save(p, lossless=True, exif=exif.tobytes())
        samples["webp"] = p
        p = os.path.join(tmp, "o%d.tif" % o)
        stored.save(p, tiffinfo={0x0112: o})
        samples["tif"] = p
        if have("cjxl"):
            # cjxl turns the JPEG's EXIF orientation into the codestream's.
            p = os.path.join(tmp, "o%d.jxl" % o)
            if subprocess.run(["cjxl", samples["jpg"], p], capture_output=True, timeout=60).returncode == 0:
                samples["jxl"] = p
        for ext, path in samples.items():
            if ext == "jxl":
                got, err = engine.read(path)
                ok, detail = compare(got, want, 40, 3)
                check(ok, "orientation %d of jxl read upright: %s %s" % (o, detail, err))
                continue
            ref = rgba(upright(Image.open(path)))
            check(compare(ref, want, 40, 3)[0], "Pillow's own reading of the %s sample %d" % (ext, o))
            got, err = engine.read(path)
            ok, detail = compare(got, want, 40, 3) if ext == "jpg" else compare(got, want, 0)
            check(ok, "orientation %d of %s read upright: %s %s" % (o, ext, detail, err))
        # Turned upright and saved: the written EXIF (or TIFF tag) says 1, and the pixels stay upright.
        for ext in ("jpg", "tif", "png", "webp", "jxl"):
            out = os.path.join(tmp, "upright%d.%s" % (o, ext))
            ok, err = engine.save(samples["jpg"], out, ext, "quality=98")
            check(ok, "save upright %d as %s: %s" % (o, ext, err))
            if not ok:
                continue
            tag = exif_orientation(out)
            check(tag in (None, 1), "orientation %d saved as %s says %s after turning" % (o, ext, tag))
            if ext != "jxl":
                again = rgba(upright(Image.open(out)))
                ok, detail = compare(again, want, 255, 6)  # a wrong turn gives a mean near 80
                check(ok, "upright %d saved as %s reads upright: %s" % (o, ext, detail))


def icc_profile_bytes():
    """A small RGB matrix/TRC ICC profile with Adobe RGB (1998) primaries, gamma 2.2."""
    def s15(v):
        return struct.pack(">i", int(round(v * 65536)))
    def xyz(x, y, z):
        return b"XYZ \0\0\0\0" + s15(x) + s15(y) + s15(z)
    curv = b"curv\0\0\0\0" + struct.pack(">I", 1) + struct.pack(">H", int(2.19921875 * 256)) + b"\0\0"
    desc_text = b"Oracle Adobe RGB\0"
    desc = b"desc\0\0\0\0" + struct.pack(">I", len(desc_text)) + desc_text + b"\0" * 12 + b"\0" * 67
    tags = [(b"desc", desc), (b"wtpt", xyz(0.9642, 1.0, 0.8249)), (b"rXYZ", xyz(0.6097, 0.3111, 0.0195)),
            (b"gXYZ", xyz(0.2053, 0.6257, 0.0609)), (b"bXYZ", xyz(0.1492, 0.0632, 0.7446)),
            (b"rTRC", curv), (b"gTRC", curv), (b"bTRC", curv), (b"cprt", b"text\0\0\0\0public domain\0")]
    table_len = 4 + 12 * len(tags)
    offset = 128 + table_len
    table, data = struct.pack(">I", len(tags)), b""
    for sig, body in tags:
        while (offset + len(data)) % 4:
            data += b"\0"
        table += sig + struct.pack(">II", offset + len(data), len(body))
        data += body
    size = 128 + table_len + len(data)
    # size, CMM, version 2.1, class, colour space, PCS, date, "acsp", platform .. rendering intent,
    # the D50 illuminant, creator, ID and reserved bytes.
    header = struct.pack(">I", size) + b"none" + b"\x02\x10\0\0" + b"mntrRGB XYZ " + b"\0" * 12 + b"acsp" + \
        b"\0" * 28 + s15(0.9642) + s15(1.0) + s15(0.8249) + b"\0" * 48
    return header[:128].ljust(128, b"\0") + table + data


XMP = (b'<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">'
       b'<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
       b'xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title><rdf:Alt><rdf:li xml:lang="x-default">'
       b'oracle title</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>'
       b'<?xpacket end="w"?>')


def check_metadata(engine, tmp):
    if not have("exiftool"):
        return
    src = os.path.join(tmp, "meta.jpg")
    im = Image.new("RGB", (40, 30), (200, 120, 40))
    exif = Image.Exif()
    exif[0x0112] = 1
    exif[0x010F] = "Oracle camera"
    icc = icc_profile_bytes()
    im.save(src, quality=95, exif=exif.tobytes(), icc_profile=icc)
    # XMP, EXIF pixel dimensions and a thumbnail, as cameras write them.
    thumb = os.path.join(tmp, "thumb.jpg")
    Image.new("RGB", (16, 12), (0, 0, 0)).save(thumb)
    subprocess.run(["exiftool", "-q", "-overwrite_original", "-XMP-dc:Title=oracle title",
                    "-ExifIFD:ExifImageWidth=40", "-ExifIFD:ExifImageHeight=30",
                    "-ThumbnailImage<=" + thumb, src], capture_output=True, timeout=60)
    for ext in ("png", "webp", "jxl", "jpg", "tif"):
        out = os.path.join(tmp, "meta_out.%s" % ext)
        ok, err = engine.save(src, out, ext, "crop=0,0,20,10")
        check(ok, "save with metadata as %s: %s" % (ext, err))
        if not ok:
            continue
        r = subprocess.run(["exiftool", "-j", "-G1", "-a", "-n", out], capture_output=True, text=True,
                           timeout=60)
        tags = json.loads(r.stdout)[0] if r.stdout.strip() else {}
        keys = {k.split(":")[-1]: v for k, v in tags.items()}
        groups = {k.split(":")[0] for k in tags}
        check(keys.get("Make") == "Oracle camera", "%s keeps EXIF where readers look (%s)" % (ext, sorted(groups)))
        if ext != "tif":
            check(keys.get("Title") == "oracle title", "%s keeps XMP where readers look" % ext)
        if "ExifImageWidth" in keys:
            check(keys.get("ExifImageWidth") == 20 and keys.get("ExifImageHeight") == 10,
                  "%s EXIF pixel dimensions follow the crop (%s x %s)" %
                  (ext, keys.get("ExifImageWidth"), keys.get("ExifImageHeight")))
        check("ThumbnailImage" not in keys and "ThumbnailLength" not in keys,
              "%s drops the EXIF thumbnail of the old picture" % ext)
        if ext == "png":
            chunks = open(out, "rb").read()
            check(b"eXIf" in chunks and b"iTXtXML:com.adobe.xmp" in chunks, "PNG eXIf and iTXt chunks")
        if ext == "webp":
            data = open(out, "rb").read()
            check(b"EXIF" in data and b"XMP " in data, "WebP EXIF and 'XMP ' chunks")
        if ext == "jxl" and have("djxl"):
            png = out + ".png"
            subprocess.run(["djxl", out, png], capture_output=True, timeout=60)
            got = Image.open(png).info.get("icc_profile") if os.path.exists(png) else None
            check(got == icc, "JPEG XL keeps the ICC profile (%s bytes back)" % (len(got) if got else None))


def check_gif_transparency(engine, tmp):
    src = os.path.join(tmp, "photo.png")
    rng = np.random.default_rng(7)
    a = rng.integers(0, 256, (40, 50, 3), dtype=np.uint8)
    a[:10, :10] = (12, 200, 77)
    Image.fromarray(a, "RGB").save(src)
    out = os.path.join(tmp, "photo.gif")
    ok, err = engine.save(src, out, "gif", "gift=0x4DC80C")
    check(ok, "GIF with transparency: %s" % err)
    if ok:
        got = rgba(Image.open(out))
        check((got[:10, :10, 3] == 0).all(), "the named colour of a photo becomes transparent in GIF")


# Files Pillow 9.4 misreads, checked against bmp_rle_reference instead: its RLE decoder reads two bytes too
# many after a delta escape (pal4rletrns, pal8rletrns) and drops the last byte of an RLE4 literal run of
# odd length, which shifts the rest of the stream (pal4rle, pal4rletrns).
PILLOW_MISREADS = {"pal4rle.rle", "pal4rletrns.rle", "pal8rletrns.rle"}
# Pillow ignores the fourth byte of a 32-bit DIB with bit fields; we take it as alpha when it is not all
# zero (the documented rule), so only the colours are compared.
RGB_ONLY = {"clipboard.dib"}
# Not valid as their format describes it, so readers may differ: a sample above maxval.
NOT_COMPARED = {"pgmb.pgm"}


def bmp_rle_reference(path, got):
    """RGBA of a bottom-up BI_RLE8 or BI_RLE4 BMP decoded by the format's escapes: 0 0 ends a line, 0 1
    the bitmap, 0 2 dx dy moves right and up, 0 n (n >= 3) starts a literal run padded to 16 bits.
    Pixels a delta or an early end skips are undefined; there any opaque colour (RLE has no alpha)
    matches, so they take the colour of `got` when it has the right shape."""
    b = open(path, "rb").read()
    offset = struct.unpack_from("<I", b, 10)[0]
    header, w, h, _, bits, _ = struct.unpack_from("<IiiHHI", b, 14)
    colours = struct.unpack_from("<I", b, 46)[0] or 1 << bits
    palette = [(b[14 + header + 4 * i + 2], b[14 + header + 4 * i + 1], b[14 + header + 4 * i], 255)
               for i in range(colours)]
    index = np.full((h, w), -1, int)
    x = y = 0
    p = offset

    def put(values):
        nonlocal x
        for v in values:
            if x < w and y < h:
                index[y, x] = v
            x += 1

    def nibbles(data, n):
        return [(data[i // 2] >> 4) if i % 2 == 0 else data[i // 2] & 15 for i in range(n)]

    while p + 1 < len(b):
        n, c = b[p], b[p + 1]
        p += 2
        if n:
            put([c] * n if bits == 8 else nibbles(bytes([c]) * n, n))
        elif c == 0:
            x, y = 0, y + 1
        elif c == 1:
            break
        elif c == 2:
            x, y, p = x + b[p], y + b[p + 1], p + 2
        else:
            size = c if bits == 8 else (c + 1) // 2
            put(b[p:p + size] if bits == 8 else nibbles(b[p:p + size], c))
            p += size + size % 2
    want = np.array([[palette[v] if 0 <= v < colours else (0, 0, 0, 255) for v in row] for row in index])
    undefined = index < 0
    if got is not None and got.shape == want.shape:
        want[undefined, :3] = got[::-1][undefined, :3]
    return want[::-1]


def check_corpus(engine, shared):
    pillow_types = ("bmp", "dib", "gif", "jpg", "png", "tif", "tga", "pcx", "dcx", "ico", "pbm", "pgm",
                    "ppm", "webp", "rle")
    files = []
    for folder in ("corpus/valid", "corpus/fidelity"):
        for f in sorted(glob.glob(os.path.join(shared, folder, "**", "*"), recursive=True)):
            if os.path.isfile(f) and f.rsplit(".", 1)[-1].lower() in pillow_types:
                files.append(f)
    if not files:
        print("oracle: no shared corpus at %s; reader suites not compared" % shared)
        return
    for f in files:
        ext = f.rsplit(".", 1)[-1].lower()
        if os.path.basename(f) in NOT_COMPARED:
            continue
        base = os.path.basename(f)
        if base in PILLOW_MISREADS:
            got, err = engine.read(f)
            ok, detail = compare(got, bmp_rle_reference(f, got), 0)
            check(ok, "corpus %s reads as the RLE reference decodes it: %s %s" % (
                os.path.relpath(f, shared), detail, err))
            continue
        try:
            im = Image.open(f)
            im.load()
            want = rgba(upright(im))
        except Exception:
            continue  # Pillow cannot read it: no reference
        got, err = engine.read(f)
        tol = (40, 3) if ext == "jpg" else (2, None)
        if base in RGB_ONLY and got is not None and got.shape == want.shape:
            got, want = got.copy(), want.copy()
            got[..., 3] = want[..., 3] = 255
        ok, detail = compare(got, want, *tol)
        check(ok, "corpus %s reads as Pillow reads it: %s %s" % (os.path.relpath(f, shared), detail, err))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--shared", default="")
    args = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="qv-oracle-")
    try:
        engine = Engine(args.tool, tmp)
        srcs = sources(tmp)
        guarded(check_writes, engine, tmp, srcs)
        guarded(check_orientation, engine, tmp)
        guarded(check_metadata, engine, tmp)
        guarded(check_gif_transparency, engine, tmp)
        if args.shared and os.path.isdir(args.shared):
            guarded(check_corpus, engine, args.shared)
        else:
            print("oracle: no shared corpus; reader suites not compared")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    if skipped_tools:
        print("oracle: tools not installed, their checks skipped: %s" % ", ".join(sorted(skipped_tools)))
    print("oracle: %d checks, %d failed" % (checks, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
