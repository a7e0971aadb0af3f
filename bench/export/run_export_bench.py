#!/usr/bin/python3
"""The whole export of large 3D PDFs, stage by stage, beside VTK's own writer and the floor.

For each input (the shared k03_mgl_large.pdf when ../shared is there, and generated PDFs of
1 and 10 million triangles) and each format (BINARY, ASCII):

  marlin     `marlin export` with MARLIN_TIMINGS=1; its stages come from the host's timing
             lines: stream read (decoding in the host plus the reads), temporary file (the
             plug-in's copy loop between the reads), load (the 3D library loading the PRC
             file, timed apart by export_stage_probe on the same file), conversion (the rest
             of the span from the temporary file's close to the options dialog: model tree,
             meshes, library release), write (from the options dialog to the export's
             return); peak memory is the process's maximum resident set.
  vtk        vtkPolyDataWriter (classic 4.2 layout, same format) writing the mesh read back
             from our file, in this process.
  floor      qpdf extracting the decoded stream to a file + reading and inflating the PRC's
             sections + writing as many bytes as our VTK file has.

Aims: our write at least 2x as fast as VTK's; the whole export (from the save dialog's
answer to the command's return) within 1.5x of the floor; the whole process is shown too.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import time
import zlib


TIME = "/usr/bin/time"


def wall_and_rss(argv, env=None, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE):
    """Runs argv; returns (seconds, peak RSS in bytes or None, exit status, stderr text).

    The peak comes from /usr/bin/time when it is there: a child forked from this process
    would count this process's own resident set (VTK's arrays) in its maximum."""
    rss_file = None
    if os.path.exists(TIME):
        rss_file = os.path.join(os.environ.get("TMPDIR", "/tmp"), "export_bench_rss_%d" % os.getpid())
        argv = [TIME, "-f", "%M", "-o", rss_file] + list(argv)
    start = time.perf_counter()
    process = subprocess.run(argv, env=env, stdout=stdout, stderr=stderr,
                             stdin=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    err = process.stderr.decode(errors="replace") if stderr == subprocess.PIPE else ""
    rss = None
    if rss_file:
        with open(rss_file) as f:
            rss = int(f.read().split()[-1]) * 1024
        os.remove(rss_file)
    return seconds, rss, process.returncode, err


def probe(args, *probe_args):
    out = subprocess.run([args.probe, *map(str, probe_args)], check=True, capture_output=True,
                         text=True).stdout
    return float(out.split()[1])


def minimal_pdf(stream_data, flate):
    data = zlib.compress(stream_data, 6) if flate else stream_data
    stream_dict = b"/Type /3D /Subtype /PRC" + (b" /Filter /FlateDecode" if flate else b"")
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R] >>",
        b"<< /Type /Annot /Subtype /3D /Rect [0 0 200 200] /3DD 5 0 R >>",
        b"<< " + stream_dict + b" /Length " + str(len(data)).encode() + b" >>\nstream\n" + data
        + b"\nendstream",
    ]
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += str(number).encode() + b" 0 obj\n" + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 " + str(len(objects) + 1).encode() + b"\n0000000000 65535 f \n"
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size " + str(len(objects) + 1).encode() + b" /Root 1 0 R >>\n"
    out += b"startxref\n" + str(xref).encode() + b"\n%%EOF\n"
    return bytes(out)


def prc_stream_object(pdf):
    """The object number of the (first) PRC stream, from qpdf's JSON."""
    text = subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", pdf], check=True,
                          capture_output=True, text=True).stdout
    for key, value in json.loads(text)["qpdf"][1].items():
        stream = value.get("stream") if isinstance(value, dict) else None
        if stream and stream["dict"].get("/Subtype") == "/PRC":
            return int(key.split(":")[1].split()[0])
    raise RuntimeError("no PRC stream in " + pdf)


def inputs(args):
    """(name, pdf) pairs, generating what is missing."""
    os.makedirs(args.work, exist_ok=True)
    result = []
    k03 = os.path.join(args.bench_data, "k03_mgl_large.pdf")
    if os.path.isfile(k03):
        result.append(("k03_mgl_large", k03))
    else:
        print("(no %s: the shared bench data are absent, skipped)" % k03)
    for triangles in args.triangles:
        name = "grid_%dM" % (triangles // 1000000) if triangles >= 1000000 else "grid_%d" % triangles
        pdf = os.path.join(args.work, name + ".pdf")
        if not os.path.isfile(pdf):
            prc = os.path.join(args.work, name + ".prc")
            subprocess.run([args.prc_write, "--grid-triangles", str(triangles), "-o", prc],
                           check=True)
            with open(prc, "rb") as f:
                data = f.read()
            with open(pdf + ".part", "wb") as f:
                f.write(minimal_pdf(data, flate=True))
            os.replace(pdf + ".part", pdf)
            os.remove(prc)
        result.append((name, pdf))
    return result


TIMING = re.compile(r"^marlin: timing: ([0-9.]+) (.*)$")


def stages_from(err, load_seconds):
    events = [(float(m.group(1)), m.group(2)) for m in map(TIMING.match, err.splitlines()) if m]
    at = {}
    stream_read = temp_file = load_and_convert = 0.0
    open_at = opened_at = close_at = None
    for seconds, event in events:
        if event.startswith("stream open") and close_at is not None:
            load_and_convert += seconds - close_at
            close_at = None
        if event == "stream open":
            open_at = seconds
        elif event == "stream opened":
            opened_at = seconds
            stream_read += seconds - open_at
        elif event.startswith("stream close"):
            read = float(re.search(r"read_seconds=([0-9.]+)", event).group(1))
            stream_read += read
            temp_file += seconds - opened_at - read
            close_at = seconds
        else:
            if event == "options dialog" and close_at is not None:
                load_and_convert += seconds - close_at
                close_at = None
            at.setdefault(event, seconds)
    streams = sum(1 for _, e in events if e == "stream open")
    return {
        "stream_read": stream_read,
        "temporary_file": temp_file,
        "load": load_seconds * streams,
        "conversion": load_and_convert - load_seconds * streams,
        "write": at["export returned"] - at["options dialog"],
        "export": at["export returned"] - at["save dialog answered"],
        "before_export": at["export picked"] - at.get("start", 0.0),
    }


def vtk_write_seconds(source, target, binary, repeat):
    from vtkmodules.vtkCommonCore import vtkOutputWindow, vtkStringOutputWindow
    from vtkmodules.vtkIOLegacy import vtkPolyDataReader, vtkPolyDataWriter
    log = vtkStringOutputWindow()
    vtkOutputWindow.SetInstance(log)
    reader = vtkPolyDataReader()
    reader.SetFileName(source)
    reader.ReadAllScalarsOn()
    reader.Update()
    writer = vtkPolyDataWriter()
    writer.SetInputData(reader.GetOutput())
    writer.SetFileName(target)
    writer.SetFileVersion(42)
    writer.SetHeader(reader.GetHeader() or "vtk output")
    if binary:
        writer.SetFileTypeToBinary()
    else:
        writer.SetFileTypeToASCII()
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        ok = writer.Write()
        best = min(best, time.perf_counter() - start)
        if ok != 1:
            raise RuntimeError("vtkPolyDataWriter failed: " + log.GetOutput())
    if log.GetOutput().strip():
        raise RuntimeError("VTK: " + log.GetOutput())
    return best


def measure(args, name, pdf, binary):
    fmt = "binary" if binary else "ascii"
    out = os.path.join(args.work, "%s_%s.vtk" % (name, fmt))
    repeat = args.repeat if os.path.getsize(pdf) < 100 * 1024 * 1024 else 1
    env = dict(os.environ, MARLIN_TIMINGS="1")
    argv = [args.marlin, "--no-input", "export", pdf, "-o", out, "--force"]
    if not binary:
        argv.append("--ascii")

    # The floor's pieces first: the extracted stream is also what the load is timed on.
    extracted = os.path.join(args.work, name + "_stream.prc")
    obj = prc_stream_object(pdf)
    qpdf_best = float("inf")
    for _ in range(repeat):
        with open(extracted, "wb") as f:
            seconds, _, status, err = wall_and_rss(
                ["qpdf", "--show-object=%d" % obj, "--filtered-stream-data", pdf], stdout=f)
        if status != 0:
            raise RuntimeError("qpdf: " + err)
        qpdf_best = min(qpdf_best, seconds)
    inflate = probe(args, "inflate", extracted, repeat)
    load = probe(args, "load", args.a3dlib, extracted, repeat)

    best = None
    for _ in range(repeat):
        wall, rss, status, err = wall_and_rss(argv, env=env)
        if status != 0:
            raise RuntimeError("marlin export failed:\n" + err)
        if best is None or wall < best[0]:
            best = (wall, rss, err)
    wall, rss, err = best
    stages = stages_from(err, load)
    size = os.path.getsize(out)

    write_floor = probe(args, "write", size, os.path.join(args.work, "floor.bin"), repeat)
    vtk_out = os.path.join(args.work, "%s_%s_vtk.vtk" % (name, fmt))
    vtk = vtk_write_seconds(out, vtk_out, binary, repeat)
    vtk_size = os.path.getsize(vtk_out)
    for scratch in (vtk_out, os.path.join(args.work, "floor.bin"), extracted):
        os.remove(scratch)
    if not args.keep:
        os.remove(out)

    floor = qpdf_best + inflate + write_floor
    return {
        "input": name, "format": fmt, "pdf_bytes": os.path.getsize(pdf), "vtk_bytes": size,
        "vtk_writer_bytes": vtk_size, "marlin_wall": wall, "marlin_peak_rss": rss,
        "stages": stages, "vtk_write": vtk, "floor": {
            "qpdf_extract": qpdf_best, "inflate": inflate, "write_bytes": write_floor,
            "total": floor},
        "writer_speedup_vs_vtk": vtk / stages["write"],
        "export_vs_floor": stages["export"] / floor,
        "wall_vs_floor": wall / floor,
    }


def report(row):
    s = row["stages"]
    f = row["floor"]
    rss = row["marlin_peak_rss"]
    print("%-14s %-6s  pdf %7.1f MB  vtk %7.1f MB  marlin's peak RSS %s" % (
        row["input"], row["format"], row["pdf_bytes"] / 1e6, row["vtk_bytes"] / 1e6,
        "%.1f MB" % (rss / 1e6) if rss else "(unknown)"))
    print("  marlin wall %.3f s: export %.3f (from the save dialog's answer to the command's "
          "return), the rest start-up, document, summary line and exit" % (
              row["marlin_wall"], s["export"]))
    print("  stages: stream read %.3f, temporary file %.3f, load %.3f, conversion %.3f, "
          "write %.3f" % (s["stream_read"], s["temporary_file"], s["load"], s["conversion"],
                          s["write"]))
    print("  VTK's writer %.3f s -> ours %.2fx as fast (aim >= 2)" % (
        row["vtk_write"], row["writer_speedup_vs_vtk"]))
    print("  floor %.3f s (qpdf %.3f + inflate %.3f + write %.3f) -> export %.2fx the floor "
          "(aim <= 1.5), whole process %.2fx" % (
              f["total"], f["qpdf_extract"], f["inflate"], f["write_bytes"],
              row["export_vs_floor"], row["wall_vs_floor"]))
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--marlin", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--a3dlib", required=True)
    parser.add_argument("--prc-write", required=True)
    parser.add_argument("--bench-data", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--results")
    parser.add_argument("--triangles", type=lambda t: [int(x) for x in t.split(",") if x],
                        default=[1000000, 10000000])
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--keep", action="store_true", help="keep the VTK files written")
    args = parser.parse_args()

    rows = []
    for name, pdf in inputs(args):
        for binary in (True, False):
            row = measure(args, name, pdf, binary)
            report(row)
            rows.append(row)
    if args.results:
        with open(args.results, "w") as f:
            json.dump(rows, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
