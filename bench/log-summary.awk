# The log summary as a plain awk program, for comparison with summarize-log: the same entries, host
# prefix, dates, "Database:" lines, types, number masking and grouping key, rows in the order of
# their first entries, printed as  Anzahl<TAB>Typ<TAB>Fehler<TAB>Datenbank<TAB>Datum.
# Options as in the viewer (all three on unless set to 0):
#   awk -v group=1 -v ignore_database=1 -v ignore_date=1 -f log-summary.awk server.log
BEGIN {
    if (group == "") group = 1
    if (ignore_database == "") ignore_database = 1
    if (ignore_date == "") ignore_date = 1
    known = 0; open_entry = 0; rows = 0
}

function trim(s) {
    sub(/^[\001- ]+/, "", s)
    sub(/[\001- ]+$/, "", s)
    return s
}

# Rules 1 and 2: the word behind the first phrase (any case) becomes "#".
function mask_word(s, phrase,    p, start, rest, b) {
    p = index(toupper(s), phrase)
    if (p == 0) return s
    start = p + length(phrase)
    rest = substr(s, start + 1)
    b = index(rest, " ")
    if (b == 0) return substr(s, 1, start - 1) "#"
    return substr(s, 1, start - 1) "#" substr(rest, b)
}

# Rule 3: the count in front of "ORPHAN BACKVERSIONS" and the "(n in use)" behind it.
function mask_orphans(s,    o, j, head, rest, u) {
    o = index(toupper(s), "ORPHAN BACKVERSIONS")
    if (o == 0) return s
    j = o - 2
    while (j >= 1 && substr(s, j, 1) != " ") j--
    if (j < 0) j = 0
    s = substr(s, 1, j) "# " substr(s, o)
    o = j + 3
    head = substr(s, 1, o + 19)
    rest = substr(s, o + 20)
    u = index(toupper(rest), "USE)")
    if (u == 0) return s
    return head "(# in use)" substr(rest, u + 4)
}

function begin_entry(line,    t) {
    open_entry = 1
    t = index(line, "\t")
    date = substr(line, t + 5, 7) substr(line, t + 21, 4)
    database = ""; has_database = 0; text = ""
}

function close_entry(    type, d, db, key) {
    if (!open_entry) return
    open_entry = 0
    if (substr(text, 1, 4) == "WNET") type = "WNet"
    else if (substr(text, 1, 4) == "INET") type = "INet"
    else if (has_database) type = "Database"
    else type = "Other"
    db = ignore_database ? "" : database
    d = ignore_date ? "" : date
    if (group) text = mask_orphans(mask_word(mask_word(text, "PAGE "), "RECORD "))
    key = trim(d db text)
    if (key in count) { count[key]++; return }
    count[key] = 1
    order[++rows] = key
    row_text[key] = type "\t" text "\t" db "\t" d
}

{ sub(/\r$/, "") }

!known {
    if ($0 ~ /^[\001- ]*$/) next
    p = index($0, "(")
    if (p > 0) prefix = substr($0, 1, p - 1)
    else if ((t = index($0, "\t")) > 0) prefix = substr($0, 1, t - 1)
    else prefix = ""
    plen = length(prefix)
    known = 1
    begin_entry($0)
    next
}

substr($0, 1, plen) == prefix { close_entry(); begin_entry($0); next }

{
    line = trim($0)
    if (line == "") next
    if (substr(line, 1, 9) == "Database:") { database = substr(line, 10); has_database = 1; next }
    text = text line " "
}

END {
    close_entry()
    for (i = 1; i <= rows; i++) print count[order[i]] "\t" row_text[order[i]]
}
