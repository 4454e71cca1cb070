"""Rows of the results table, goals, and side-by-side tables of vekmc1 and its peers."""

import statistics


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def number(value, digits=2, unit=""):
    return "not measured" if value is None else ("%." + str(digits) + "f%s") % (value, unit)


class Row:
    """One figure: what it is, its goal, what was measured, and whether the goal is met (None
    when the figure has no goal)."""

    def __init__(self, figure, goal, measured, met=None):
        self.figure, self.goal, self.measured, self.met = figure, goal, measured, met

    @property
    def verdict(self):
        return "-" if self.met is None else ("yes" if self.met else "no")

    def markdown(self):
        return "| %s | %s | %s | %s |" % (self.figure, self.goal, self.measured, self.verdict)


class SideBySide:
    """Figures of several programs measured in the same run: each program's value, the best
    peer's, the ratio of vekmc1's to it, and the goal."""

    def __init__(self, title, programs, subject="vekmc1"):
        self.title, self.programs, self.subject = title, programs, subject
        self.lines = []  # (figure, {program: text}, ratio text, goal, met)

    def add(self, figure, values, shown, goal, lower_is_better=True, met=None, subject=None):
        """values: {program: number or None}; shown(value) gives its text. met defaults to the
        subject's value being at or below (or above) the best peer's."""
        subject = subject or self.subject
        peers = {p: v for p, v in values.items() if not p.startswith(self.subject) and v is not None}
        best = (min if lower_is_better else max)(peers.values()) if peers else None
        mine = values.get(subject)
        ratio = "-"
        if mine is not None and best:
            ratio = "%.2f" % (mine / best)
        elif mine is not None and best == 0:
            ratio = "0 peer" if mine else "1.00"
        if met is None and mine is not None and best is not None:
            met = mine <= best if lower_is_better else mine >= best
        texts = {p: ("-" if values.get(p) is None else shown(values[p])) for p in self.programs}
        self.lines.append((figure, texts, ratio, goal, met))
        return met

    def rows(self):
        """The same as rows of the main table, for the summary of goals."""
        return [Row("%s: %s" % (self.title, figure), goal, texts.get(self.subject, "-"), met)
                for figure, texts, _, goal, met in self.lines if goal != "-" or met is not None]

    def markdown(self):
        head = "| figure | " + " | ".join(self.programs) + " | ratio to best peer | goal | met |"
        rule = "|" + " --- |" * (len(self.programs) + 4)
        body = ["| %s | %s | %s | %s | %s |" % (
            figure, " | ".join(texts[p] for p in self.programs), ratio, goal,
            "-" if met is None else ("yes" if met else "no"))
            for figure, texts, ratio, goal, met in self.lines]
        return "\n".join([head, rule] + body)


class Report:
    """What a suite gives back: rows for the main table and side-by-side tables."""

    def __init__(self):
        self.rows = []
        self.tables = []

    def row(self, figure, goal, measured, met=None):
        row = Row(figure, goal, measured, met)
        self.rows.append(row)
        print("  %-50s %-30s %s  %s" % (figure, goal, measured, row.verdict), flush=True)
        return row

    def table(self, table):
        self.tables.append(table)
        print("\n" + table.title + "\n" + table.markdown() + "\n", flush=True)
