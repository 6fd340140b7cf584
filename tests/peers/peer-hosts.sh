# The namespace's own name service: a hosts file with test names and a
# resolver that asks only loopback (where nothing answers unless another peer
# does), so lookups never leave the namespace and unknown names fail at once.
cat >"$PEER_TMP/hosts" <<'HOSTS'
127.0.0.1	localhost
127.0.0.2	peer.qvx.test
127.0.0.3	multi.qvx.test
127.0.0.4	multi.qvx.test
::1	localhost ip6-localhost ip6-loopback
HOSTS
cat >"$PEER_TMP/resolv.conf" <<'RESOLV'
nameserver 127.0.0.1
options timeout:1 attempts:1
RESOLV
cat >"$PEER_TMP/nsswitch.conf" <<'NSS'
passwd:   files
group:    files
hosts:    files dns
networks: files
protocols: files
services: files
NSS
mount --bind "$PEER_TMP/hosts" /etc/hosts &&
  mount --bind "$PEER_TMP/resolv.conf" /etc/resolv.conf &&
  mount --bind "$PEER_TMP/nsswitch.conf" /etc/nsswitch.conf
