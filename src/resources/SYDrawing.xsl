<?xml version="1.0" encoding="UTF-8"?>
<!--
  Boat diagram document of a superyacht: the source document /ZAN (INPUT with
  the record's fields and inventories, the stored OUTPUT, and gsd with the
  dimensions of the largest sails) as the flat document `boat` that the diagram
  loads by element name.

  The hull comes from the stored hull-processing output of run type 0:
    OUTPUT//hxt_output[@hxtrun_type = '0'][@units = 'metric' or another system]
      general/LOA                          length overall of the hull
      SFFP, SAFP                           stations of the freeboard points
      OH_FWD, OH_AFT, Y                    forward overhang, station of the aft
                                           end of the waterline, transom height
      mtrim/HBI, mtrim/FF, mtrim/FA        sheer at the mast and freeboards in
                                           measurement trim
      mtrim/OH_FWD, mtrim/OH_AFT, mtrim/Y0 canoe-body overhangs in measurement
                                           trim and the transom height upright,
                                           used when OH_FWD is 0 or missing
  Without that output the hull stations are the placeholders of a monohull, in
  proportion to LOA (else 1.16 * (J + E)). The measured freeboards FFM and FAM
  come first in either case.

  The inner foretriangles that are not hidden are listed by J, largest first;
  the first FFurlers of them carry a furled headsail.

  Numbers are written with "." and three decimals (lengths) or two (girths and
  areas); a field that is empty or no number counts as 0.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:key name="f" match="/ZAN/INPUT/FIELD" use="@fieldname"/>

  <xsl:variable name="gsd" select="/ZAN/gsd"/>

  <!-- the record's numbers (0 when empty or no number) -->
  <xsl:variable name="LOA" select="sum(key('f', 'LOA')/@value[number(.) = number(.)])"/>
  <xsl:variable name="J" select="sum(key('f', 'J')/@value[number(.) = number(.)])"/>
  <xsl:variable name="E" select="sum(key('f', 'E')/@value[number(.) = number(.)])"/>
  <xsl:variable name="P" select="sum(key('f', 'P')/@value[number(.) = number(.)])"/>
  <xsl:variable name="BAS" select="sum(key('f', 'BAS')/@value[number(.) = number(.)])"/>
  <xsl:variable name="IG" select="sum(key('f', 'IG')/@value[number(.) = number(.)])"/>
  <xsl:variable name="ISP" select="sum(key('f', 'ISP')/@value[number(.) = number(.)])"/>
  <xsl:variable name="FSD" select="sum(key('f', 'FSD')/@value[number(.) = number(.)])"/>
  <xsl:variable name="SPN" select="sum(key('f', 'SPN')/@value[number(.) = number(.)])"/>
  <xsl:variable name="asymCLOnly" select="sum(key('f', 'AsymCLOnly')/@value[number(.) = number(.)]) = 1
                                          or translate(key('f', 'AsymCLOnly')/@value, 'TRUE', 'true') = 'true'"/>
  <xsl:variable name="hxt" select="(/ZAN/OUTPUT//hxt_output[@hxtrun_type = '0'])[1]"/>
  <xsl:variable name="hasHull" select="count($hxt) = 1"/>
  <xsl:variable name="metric" select="($hasHull and $hxt/@units = 'metric')
                                      or (not($hasHull) and not(normalize-space(key('f', 'Metric')/@value) = '0'))"/>
  <xsl:variable name="areaUnit">
    <xsl:choose>
      <xsl:when test="$metric">m²</xsl:when>
      <xsl:otherwise>ft²</xsl:otherwise>
    </xsl:choose>
  </xsl:variable>

  <!-- length overall, and the hull placeholders that follow from it -->
  <xsl:variable name="loa">
    <xsl:choose>
      <xsl:when test="$hasHull"><xsl:value-of select="sum($hxt/general/LOA[number(.) = number(.)])"/></xsl:when>
      <xsl:when test="$LOA != 0"><xsl:value-of select="$LOA"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="1.16 * ($J + $E)"/></xsl:otherwise>
    </xsl:choose>
  </xsl:variable>

  <!-- the spinnaker configuration drawn: a boat that carries both kinds (2)
       shows the larger; an asymmetric tacked on the centre line only is 1 -->
  <xsl:variable name="areaSymText">
    <xsl:call-template name="declaredArea"><xsl:with-param name="field" select="'SY_SA_Sym'"/><xsl:with-param name="gsdName" select="'area_sym'"/></xsl:call-template>
  </xsl:variable>
  <xsl:variable name="areaAsymText">
    <xsl:call-template name="declaredArea"><xsl:with-param name="field" select="'SY_SA_Asym'"/><xsl:with-param name="gsdName" select="'area_asym'"/></xsl:call-template>
  </xsl:variable>
  <xsl:variable name="areaSym" select="number($areaSymText)"/>
  <xsl:variable name="areaAsym" select="number($areaAsymText)"/>
  <xsl:variable name="spn">
    <xsl:choose>
      <xsl:when test="($SPN = 0 or $SPN = 2) and $areaSym &gt; $areaAsym">0</xsl:when>
      <xsl:when test="$SPN = 0 or $SPN = 2">2</xsl:when>
      <xsl:otherwise><xsl:value-of select="normalize-space(key('f', 'SPN')/@value)"/></xsl:otherwise>
    </xsl:choose>
  </xsl:variable>

  <!-- the girths of the largest sail are drawn only when it is the sail whose
       area the record declares (or when none is declared) -->
  <xsl:variable name="mainGirths">
    <xsl:call-template name="declaredSail"><xsl:with-param name="field" select="'SY_SA_Main'"/><xsl:with-param name="gsdName" select="'area_main'"/></xsl:call-template>
  </xsl:variable>
  <xsl:variable name="mizzenGirths">
    <xsl:call-template name="declaredSail"><xsl:with-param name="field" select="'SY_SA_Mizzen'"/><xsl:with-param name="gsdName" select="'area_mizzen'"/></xsl:call-template>
  </xsl:variable>

  <!-- hull values: of the hull output, else the placeholders of a monohull -->
  <xsl:variable name="ohFwdHull" select="sum($hxt/OH_FWD[number(.) = number(.)])"/>
  <xsl:variable name="sffp">
    <xsl:choose>
      <xsl:when test="$hasHull"><xsl:value-of select="sum($hxt/SFFP[number(.) = number(.)])"/></xsl:when>
      <xsl:otherwise>0.5</xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:variable name="safp">
    <xsl:choose>
      <xsl:when test="$hasHull"><xsl:value-of select="sum($hxt/SAFP[number(.) = number(.)])"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="0.9 * $loa"/></xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:variable name="ohFwd">
    <xsl:choose>
      <xsl:when test="not($hasHull)"><xsl:value-of select="0.015 * $loa"/></xsl:when>
      <xsl:when test="$ohFwdHull != 0"><xsl:value-of select="$ohFwdHull"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="sum($hxt/mtrim/OH_FWD[number(.) = number(.)])"/></xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:variable name="ohAft">
    <xsl:choose>
      <xsl:when test="not($hasHull)"><xsl:value-of select="0.90 * $loa"/></xsl:when>
      <xsl:when test="$ohFwdHull != 0"><xsl:value-of select="sum($hxt/OH_AFT[number(.) = number(.)])"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$loa - sum($hxt/mtrim/OH_AFT[number(.) = number(.)])"/></xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:variable name="transomY">
    <xsl:choose>
      <xsl:when test="not($hasHull)"><xsl:value-of select="0.006 * $loa"/></xsl:when>
      <xsl:when test="$ohFwdHull != 0"><xsl:value-of select="sum($hxt/Y[number(.) = number(.)])"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="sum($hxt/mtrim/Y0[number(.) = number(.)])"/></xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:variable name="hbi">
    <xsl:choose>
      <xsl:when test="$hasHull"><xsl:value-of select="sum($hxt/mtrim/HBI[number(.) = number(.)])"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="0.092 * $loa"/></xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:variable name="FFM" select="sum(key('f', 'FFM')/@value[number(.) = number(.)])"/>
  <xsl:variable name="FAM" select="sum(key('f', 'FAM')/@value[number(.) = number(.)])"/>
  <xsl:variable name="ff">
    <xsl:choose>
      <xsl:when test="$FFM != 0"><xsl:value-of select="$FFM"/></xsl:when>
      <xsl:when test="$hasHull"><xsl:value-of select="sum($hxt/mtrim/FF[number(.) = number(.)])"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="0.1 * $loa"/></xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:variable name="fa">
    <xsl:choose>
      <xsl:when test="$FAM != 0"><xsl:value-of select="$FAM"/></xsl:when>
      <xsl:when test="$hasHull"><xsl:value-of select="sum($hxt/mtrim/FA[number(.) = number(.)])"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="0.084 * $loa"/></xsl:otherwise>
    </xsl:choose>
  </xsl:variable>

  <xsl:variable name="MDL1" select="sum(key('f', 'MDL1')/@value[number(.) = number(.)])"/>
  <xsl:variable name="MDL1Y" select="sum(key('f', 'MDL1Y')/@value[number(.) = number(.)])"/>
  <xsl:variable name="PY" select="sum(key('f', 'PY')/@value[number(.) = number(.)])"/>
  <xsl:variable name="innerFirst" select="/ZAN/INPUT/INVENTORY/INVITEM[@InvCode = 'syinf']/RECORD[1]"/>
  <xsl:variable name="furled" select="sum(key('f', 'FFurlers')/@value[number(.) = number(.)])"/>

  <!-- a declared sail area, or the largest sail's when none is declared -->
  <xsl:template name="declaredArea">
    <xsl:param name="field"/>
    <xsl:param name="gsdName"/>
    <xsl:variable name="declared" select="key('f', $field)/@value[number(.) = number(.)]"/>
    <xsl:choose>
      <xsl:when test="$declared"><xsl:value-of select="number($declared)"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="sum($gsd/*[name() = $gsdName][number(.) = number(.)])"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- 1 when no area is declared or the largest sail has the declared area
       (to the hundredth), else 0 -->
  <xsl:template name="declaredSail">
    <xsl:param name="field"/>
    <xsl:param name="gsdName"/>
    <xsl:variable name="declared" select="key('f', $field)/@value[number(.) = number(.)]"/>
    <xsl:variable name="largest" select="sum($gsd/*[name() = $gsdName][number(.) = number(.)])"/>
    <xsl:value-of select="number(not($declared) or round(100 * number($declared)) = round(100 * $largest))"/>
  </xsl:template>

  <!-- a field's text as stored, or 0 when it is empty -->
  <xsl:template name="flag">
    <xsl:param name="name"/>
    <xsl:variable name="v" select="normalize-space(key('f', $name)/@value)"/>
    <xsl:choose>
      <xsl:when test="string-length($v) = 0">0</xsl:when>
      <xsl:otherwise><xsl:value-of select="$v"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- a text as stored, or 0 when it is empty -->
  <xsl:template name="flagOf">
    <xsl:param name="value"/>
    <xsl:choose>
      <xsl:when test="string-length(normalize-space($value)) = 0">0</xsl:when>
      <xsl:otherwise><xsl:value-of select="normalize-space($value)"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- a length field with three decimals -->
  <xsl:template name="len">
    <xsl:param name="name"/>
    <xsl:value-of select="format-number(sum(key('f', $name)/@value[number(.) = number(.)]), '0.000')"/>
  </xsl:template>

  <!-- a gsd value copied -->
  <xsl:template name="gsd">
    <xsl:param name="name"/>
    <xsl:value-of select="$gsd/*[name() = $name]"/>
  </xsl:template>

  <!-- a girth of the largest mainsail or mizzen, with the value as measured -->
  <xsl:template name="girth">
    <xsl:param name="name"/>
    <xsl:param name="format" select="'0.00'"/>
    <xsl:variable name="g" select="$gsd/*[name() = $name]"/>
    <xsl:attribute name="measured">
      <xsl:value-of select="format-number(sum($g/@measured[number(.) = number(.)]), $format)"/>
    </xsl:attribute>
    <xsl:value-of select="format-number(sum($g[number(.) = number(.)]), $format)"/>
  </xsl:template>

  <!-- an area with two decimals and its unit: of gsd, or the value given -->
  <xsl:template name="area">
    <xsl:param name="name"/>
    <xsl:param name="value" select="sum($gsd/*[name() = $name][number(.) = number(.)])"/>
    <xsl:attribute name="units"><xsl:value-of select="$areaUnit"/></xsl:attribute>
    <xsl:value-of select="format-number($value, '0.00')"/>
  </xsl:template>

  <xsl:template match="/">
    <boat version="2.00">
      <width>1654</width>
      <height>1654</height>
      <yachtName><xsl:value-of select="key('f', 'YachtName')/@value"/></yachtName>
      <sailNumber><xsl:value-of select="key('f', 'SailNo')/@value"/></sailNumber>
      <loa><xsl:value-of select="format-number($loa, '0.000')"/></loa>
      <sffp><xsl:value-of select="format-number($sffp, '0.000')"/></sffp>
      <safp><xsl:value-of select="format-number($safp, '0.000')"/></safp>
      <oh_fwd><xsl:value-of select="format-number($ohFwd, '0.000')"/></oh_fwd>
      <oh_aft><xsl:value-of select="format-number($ohAft, '0.000')"/></oh_aft>
      <y><xsl:value-of select="format-number($transomY, '0.000')"/></y>
      <hbi><xsl:value-of select="$hbi"/></hbi>
      <jz>0</jz>
      <ff><xsl:value-of select="format-number($ff, '0.000')"/></ff>
      <fa><xsl:value-of select="format-number($fa, '0.000')"/></fa>
      <ib>0</ib>
      <ic><xsl:call-template name="flag"><xsl:with-param name="name" select="'IC'"/></xsl:call-template></ic>
      <iib>
        <xsl:choose>
          <xsl:when test="$IG div ($P + $BAS) &gt;= 0.98"><xsl:value-of select="format-number(0.66 * $IG, '0.000')"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="format-number($IG, '0.000')"/></xsl:otherwise>
        </xsl:choose>
      </iib>
      <headfoil><xsl:value-of select="number($FSD &gt; 0 or $FSD = -3)"/></headfoil>
      <trnsm><xsl:call-template name="flag"><xsl:with-param name="name" select="'Trnsm'"/></xsl:call-template></trnsm>
      <sfj><xsl:call-template name="len"><xsl:with-param name="name" select="'SFJ'"/></xsl:call-template></sfj>
      <j><xsl:value-of select="format-number($J, '0.000')"/></j>
      <mdl1>
        <xsl:choose>
          <xsl:when test="$MDL1 = 0"><xsl:value-of select="format-number(0.014 * $IG, '0.000')"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="format-number($MDL1, '0.000')"/></xsl:otherwise>
        </xsl:choose>
      </mdl1>
      <mdl1Print><xsl:value-of select="format-number($MDL1, '0.000')"/></mdl1Print>
      <mdt1><xsl:call-template name="len"><xsl:with-param name="name" select="'MDT1'"/></xsl:call-template></mdt1>
      <mdl2><xsl:call-template name="len"><xsl:with-param name="name" select="'MDL2'"/></xsl:call-template></mdl2>
      <mdt2><xsl:call-template name="len"><xsl:with-param name="name" select="'MDT2'"/></xsl:call-template></mdt2>
      <tl><xsl:call-template name="len"><xsl:with-param name="name" select="'TL'"/></xsl:call-template></tl>
      <bas><xsl:value-of select="format-number($BAS, '0.000')"/></bas>
      <p><xsl:value-of select="format-number($P, '0.000')"/></p>
      <e><xsl:value-of select="format-number($E, '0.000')"/></e>
      <ig><xsl:value-of select="format-number($IG, '0.000')"/></ig>
      <fsta>2</fsta>
      <nobs><xsl:call-template name="flag"><xsl:with-param name="name" select="'NOBS'"/></xsl:call-template></nobs>
      <furl>0</furl>
      <cmast><xsl:call-template name="flag"><xsl:with-param name="name" select="'CMast'"/></xsl:call-template></cmast>
      <inf>2</inf>
      <spr>0<xsl:value-of select="normalize-space(key('f', 'SPR')/@value)"/></spr>
      <bdm><xsl:call-template name="len"><xsl:with-param name="name" select="'BD'"/></xsl:call-template></bdm>
      <mfrl><xsl:call-template name="flag"><xsl:with-param name="name" select="'MFRL'"/></xsl:call-template></mfrl>
      <artsprit><xsl:call-template name="flag"><xsl:with-param name="name" select="'ArtSprit'"/></xsl:call-template></artsprit>
      <jmp><xsl:call-template name="flag"><xsl:with-param name="name" select="'Jumpers'"/></xsl:call-template></jmp>
      <j1><xsl:value-of select="format-number(sum($innerFirst/FIELD[@fieldname = 'J']/@value[number(.) = number(.)]), '0.000')"/></j1>
      <ig1><xsl:value-of select="format-number(sum($innerFirst/FIELD[@fieldname = 'IG']/@value[number(.) = number(.)]), '0.000')"/></ig1>
      <xsl:if test="$mainGirths = 1">
        <mgl><xsl:call-template name="girth"><xsl:with-param name="name" select="'MGL'"/></xsl:call-template></mgl>
        <mgm><xsl:call-template name="girth"><xsl:with-param name="name" select="'MGM'"/></xsl:call-template></mgm>
        <mgu><xsl:call-template name="girth"><xsl:with-param name="name" select="'MGU'"/></xsl:call-template></mgu>
        <mgt><xsl:call-template name="girth"><xsl:with-param name="name" select="'MGT'"/></xsl:call-template></mgt>
        <hb><xsl:call-template name="girth"><xsl:with-param name="name" select="'HB'"/><xsl:with-param name="format" select="'0.000'"/></xsl:call-template></hb>
      </xsl:if>
      <mgl_height><xsl:value-of select="$gsd/MGLH"/></mgl_height>
      <mgm_height><xsl:value-of select="$gsd/MGMH"/></mgm_height>
      <mgu_height><xsl:value-of select="$gsd/MGUH"/></mgu_height>
      <mgt_height><xsl:value-of select="$gsd/MGTH"/></mgt_height>
      <lpg><xsl:value-of select="$gsd/LPG"/></lpg>
      <jl><xsl:value-of select="$gsd/JL"/></jl>
      <lpg0><xsl:value-of select="$gsd/LPG0"/></lpg0>
      <jl0><xsl:value-of select="$gsd/JL0"/></jl0>
      <j0><xsl:value-of select="$gsd/J0"/></j0>
      <ig0><xsl:value-of select="$gsd/IG0"/></ig0>
      <jgm><xsl:value-of select="$gsd/JGM"/></jgm>
      <eb><xsl:call-template name="len"><xsl:with-param name="name" select="'EB'"/></xsl:call-template></eb>
      <basy><xsl:call-template name="len"><xsl:with-param name="name" select="'BASY'"/></xsl:call-template></basy>
      <bdmy><xsl:call-template name="len"><xsl:with-param name="name" select="'BDY'"/></xsl:call-template></bdmy>
      <py><xsl:call-template name="len"><xsl:with-param name="name" select="'PY'"/></xsl:call-template></py>
      <ey><xsl:call-template name="len"><xsl:with-param name="name" select="'EY'"/></xsl:call-template></ey>
      <iy><xsl:call-template name="len"><xsl:with-param name="name" select="'IY'"/></xsl:call-template></iy>
      <mdl1y>
        <xsl:choose>
          <xsl:when test="$MDL1Y = 0"><xsl:value-of select="format-number(0.014 * $PY, '0.000')"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="format-number($MDL1Y, '0.000')"/></xsl:otherwise>
        </xsl:choose>
      </mdl1y>
      <mdl1yPrint><xsl:value-of select="format-number($MDL1Y, '0.000')"/></mdl1yPrint>
      <mdt1y><xsl:call-template name="len"><xsl:with-param name="name" select="'MDT1Y'"/></xsl:call-template></mdt1y>
      <mdl2y><xsl:call-template name="len"><xsl:with-param name="name" select="'MDL2Y'"/></xsl:call-template></mdl2y>
      <mdt2y><xsl:call-template name="len"><xsl:with-param name="name" select="'MDT2Y'"/></xsl:call-template></mdt2y>
      <tly><xsl:call-template name="len"><xsl:with-param name="name" select="'TLY'"/></xsl:call-template></tly>
      <xsl:if test="$mizzenGirths = 1">
        <mgly><xsl:call-template name="girth"><xsl:with-param name="name" select="'MGLY'"/></xsl:call-template></mgly>
        <mgmy><xsl:call-template name="girth"><xsl:with-param name="name" select="'MGMY'"/></xsl:call-template></mgmy>
        <mguy><xsl:call-template name="girth"><xsl:with-param name="name" select="'MGUY'"/></xsl:call-template></mguy>
        <mgty><xsl:call-template name="girth"><xsl:with-param name="name" select="'MGTY'"/></xsl:call-template></mgty>
        <hby><xsl:call-template name="girth"><xsl:with-param name="name" select="'HBY'"/><xsl:with-param name="format" select="'0.000'"/></xsl:call-template></hby>
      </xsl:if>
      <sps>
        <xsl:choose>
          <xsl:when test="string-length(normalize-space(key('f', 'ISP')/@value)) = 0">0</xsl:when>
          <xsl:when test="$spn = 2"><xsl:value-of select="format-number($BAS * 0.6, '0.000')"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="format-number($ISP * 0.15, '0.000')"/></xsl:otherwise>
        </xsl:choose>
      </sps>
      <spl><xsl:call-template name="len"><xsl:with-param name="name" select="'SPL'"/></xsl:call-template></spl>
      <isp><xsl:value-of select="format-number($ISP, '0.000')"/></isp>
      <tps><xsl:call-template name="len"><xsl:with-param name="name" select="'TPS'"/></xsl:call-template></tps>
      <sf><xsl:value-of select="$gsd/SF"/></sf>
      <smw><xsl:value-of select="$gsd/SMG"/></smw>
      <sl><xsl:value-of select="$gsd/SL"/></sl>
      <asf><xsl:value-of select="$gsd/ASF"/></asf>
      <amg><xsl:value-of select="$gsd/AMG"/></amg>
      <asl><xsl:value-of select="$gsd/ASL"/></asl>
      <spn><xsl:value-of select="$spn"/></spn>
      <area_jib><xsl:call-template name="area"><xsl:with-param name="name" select="'area_jib'"/></xsl:call-template></area_jib>
      <area_sym><xsl:call-template name="area"><xsl:with-param name="value" select="$areaSym"/></xsl:call-template></area_sym>
      <area_asym><xsl:call-template name="area"><xsl:with-param name="value" select="$areaAsym"/></xsl:call-template></area_asym>
      <area_main><xsl:call-template name="area"><xsl:with-param name="name" select="'area_main'"/></xsl:call-template></area_main>
      <area_mizzen><xsl:call-template name="area"><xsl:with-param name="name" select="'area_mizzen'"/></xsl:call-template></area_mizzen>
      <area_code0 color="$FF0000"><xsl:call-template name="area"><xsl:with-param name="name" select="'area_code0'"/></xsl:call-template></area_code0>
      <have_girths_jib><xsl:value-of select="$gsd/have_girths_jib"/></have_girths_jib>
      <have_girths_code0><xsl:value-of select="$gsd/have_girths_code0"/></have_girths_code0>
      <foretriangles>
        <xsl:for-each select="/ZAN/INPUT/INVENTORY/INVITEM[@InvCode = 'syinf']/RECORD
                              [not(FIELD[@fieldname = 'Hide']/@value = '1'
                                   or translate(FIELD[@fieldname = 'Hide']/@value, 'TRUE', 'true') = 'true')]">
          <xsl:sort select="FIELD[@fieldname = 'J']/@value" data-type="number" order="descending"/>
          <ft>
            <ftid><xsl:value-of select="FIELD[@fieldname = 'InvItemId']/@value"/></ftid>
            <j><xsl:value-of select="format-number(sum(FIELD[@fieldname = 'J']/@value[number(.) = number(.)]), '0.000')"/></j>
            <jz><xsl:value-of select="$hbi"/></jz>
            <i><xsl:value-of select="format-number(sum(FIELD[@fieldname = 'IG']/@value[number(.) = number(.)]), '0.000')"/></i>
            <furler><xsl:value-of select="position() &lt;= $furled"/></furler>
            <hide>
              <xsl:call-template name="flagOf"><xsl:with-param name="value" select="FIELD[@fieldname = 'Hide']/@value"/></xsl:call-template>
            </hide>
          </ft>
        </xsl:for-each>
      </foretriangles>
    </boat>
  </xsl:template>
</xsl:stylesheet>
