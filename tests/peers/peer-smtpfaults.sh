# Scripted SMTP servers that misbehave on purpose (tests/peers/smtpfaults.py)
# on port 25 of 127.0.0.20 to 127.0.0.26, and a silent session service on
# 127.0.0.25:139. QVX_SMTPFAULTS_LOG names the file of the lines they received.
export QVX_SMTPFAULTS_LOG="$PEER_TMP/smtpfaults.log"
: >"$QVX_SMTPFAULTS_LOG"
timeout 1800 python3 "$HERE/smtpfaults.py" "$QVX_SMTPFAULTS_LOG" &
PEER_PIDS+=($!)
wait_tcp 127.0.0.20 25 && wait_tcp 127.0.0.25 25 && wait_tcp 127.0.0.26 25 && wait_tcp 127.0.0.25 139
